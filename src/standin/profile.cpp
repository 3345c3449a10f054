// A reader of Windows profile files for the native build, giving the values
// that GetPrivateProfileIntA gives for them: sections and keys matched
// without regard to case, the first match taken, the default for a missing
// file, section, key or empty value, and otherwise the decimal number at the
// start of the value (optional sign, wrapping in 32 bits; no digits give 0).
#include <cctype>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "standin/recorder.h"

namespace {

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool sameName(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

// Windows paths of the form ".\name" name the current directory.
std::string hostPath(const char* fileName) {
    std::string path(fileName);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}

// The value text of section/key, or false when the file, section or key is missing.
bool findValue(const char* section, const char* key, const char* fileName, std::string& value) {
    std::FILE* file = std::fopen(hostPath(fileName).c_str(), "rb");
    if (file == nullptr) return false;
    bool inSection = false, sectionSeen = false, found = false;
    std::string line;
    int c;
    auto handleLine = [&]() {
        const std::string text = trim(line);
        line.clear();
        if (found || text.empty() || text[0] == ';') return;
        if (text[0] == '[') {
            const std::size_t close = text.find(']');
            const std::string name = trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // Only the first section of that name counts.
            inSection = !sectionSeen && sameName(name, section);
            sectionSeen = sectionSeen || inSection;
            return;
        }
        if (!inSection) return;
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos || !sameName(trim(text.substr(0, eq)), key)) return;
        value = trim(text.substr(eq + 1));
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
            value = value.substr(1, value.size() - 2);
        found = true;
    };
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n' || c == '\r') {
            handleLine();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    handleLine();
    std::fclose(file);
    return found;
}

std::uint32_t parseInteger(const std::string& text) {
    // The Windows reader looks at no more than 29 characters of the value.
    const std::string s = text.substr(0, 29);
    std::size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::uint32_t value = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
        value = value * 10u + static_cast<std::uint32_t>(s[i] - '0');
    return negative ? 0u - value : value;
}

}  // namespace

namespace {
const char* settingsFileOverride = nullptr;
}  // namespace

void setStandinSettingsFile(const char* path) { settingsFileOverride = path; }

std::uint32_t platformProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                                 const char* fileName) {
    const char* opened = settingsFileOverride != nullptr ? settingsFileOverride : fileName;
    std::string text;
    const bool found = findValue(section, key, opened, text) && !text.empty();
    const std::uint32_t value = found ? parseInteger(text) : static_cast<std::uint32_t>(defaultValue);
    recordProfileRead(section, key, fileName, value, found);
    return value;
}
