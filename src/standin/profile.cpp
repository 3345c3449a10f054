// GetPrivateProfileIntA for the module on the fake host. Natively the
// reader of standin/profile_reader.h answers; tamrix.exe, which also runs the
// module on the fake host, asks the Windows function of the machine it runs
// on, since that is the reader the host's module gets there.
#include <fstream>
#include <sstream>
#include <string>

#include "core/startup.h"
#include "platform/platform.h"
#include "standin/profile_reader.h"
#include "standin/recorder.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

const char* settingsFileOverride = nullptr;

#if defined(_WIN32)
std::wstring wideOf(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return wide;
}

// The Windows reader looks for a bare file name in the Windows directory:
// a relative path is made explicit.
std::string windowsPath(const char* fileName) {
    std::string path(fileName);
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    const bool absolute = (!path.empty() && path[0] == '\\') || (path.size() > 1 && path[1] == ':');
    return absolute ? path : ".\\" + path;
}
#else
// Windows paths of the form ".\name" name the current directory.
std::string hostPath(const char* fileName) {
    std::string path(fileName);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path;
}
#endif

}  // namespace

void setStandinSettingsFile(const char* path) { settingsFileOverride = path; }

const char* standinSettingsFile() { return settingsFileOverride != nullptr ? settingsFileOverride : kSettingsFile; }

std::uint32_t platformProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                                 const char* fileName) {
    const char* opened = settingsFileOverride != nullptr ? settingsFileOverride : fileName;
    std::uint32_t value = static_cast<std::uint32_t>(defaultValue);
    bool found = false;
#if defined(_WIN32)
    if (opened[0] != '\0') {
        // Asked with two defaults, the value is the file's when both give it.
        // The tool's paths are UTF-8, and reach the reader by its wide call.
        const std::wstring path = wideOf(windowsPath(opened)), wideSection = wideOf(section), wideKey = wideOf(key);
        value = GetPrivateProfileIntW(wideSection.c_str(), wideKey.c_str(), defaultValue, path.c_str());
        found = value == GetPrivateProfileIntW(wideSection.c_str(), wideKey.c_str(), ~defaultValue, path.c_str());
    }
#else
    std::ifstream file(hostPath(opened), std::ios::binary);
    if (file) {
        std::stringstream bytes;
        bytes << file.rdbuf();
        if (const std::optional<std::uint32_t> read = profileInt(bytes.str(), section, key)) {
            value = *read;
            found = true;
        }
    }
#endif
    recordProfileRead(section, key, fileName, value, found);
    return value;
}
