#include "system/windows_names.h"

#include "system/files.h"
#include "system/utf8_paths.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#endif

namespace fs = std::filesystem;

namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperCase(std::string text) {
    for (char& c : text) c = upper(c);
    return text;
}

#if !defined(_WIN32)
// FILE_NAME as Windows reads it: its parts between '/', with "." and ".."
// applied to the path before any lookup, trailing dots dropped from every
// part and trailing spaces from the last. Empty when the path names nothing
// (a part no Windows name can be, a trailing '/', a climb out of the date
// folder).
std::vector<std::string> windowsParts(const std::string& fileName) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = fileName.find('/', start);
        const bool last = slash == std::string::npos;
        std::string part = fileName.substr(start, last ? std::string::npos : slash - start);
        if (part == "..") {
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (part.empty() ? last : part != ".") {
            const std::size_t keep = part.find_last_not_of(last ? ". " : ".");
            part.erase(keep == std::string::npos ? 0 : keep + 1);
            if (part.empty() || !isWindowsName(part)) return {};
            parts.push_back(part);
        }
        if (last) break;
        start = slash + 1;
    }
    return parts;
}
#endif

}  // namespace

std::string foundInFolder(const std::string& folder, const std::string& name) {
    const fs::path found = findIgnoringCase(pathOf(folder.empty() ? "." : folder), name);
    return inFolder(folder, found.empty() ? name.c_str() : textOf(found.filename()).c_str());
}

bool isWindowsName(const std::string& name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::string("<>:\"|?*").find(c) != std::string::npos)
            return false;
    }
    return true;
}

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

bool listedBefore(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(upper(x)) < static_cast<unsigned char>(upper(y));
    });
}

fs::path findIgnoringCase(const fs::path& directory, const std::string& name) {
    // Each folder is listed once: dates looks up every file name in every
    // date directory.
    struct Listing {
        std::set<std::string> names;
        std::map<std::string, std::string> byUpperCase;  // the first name listed of each
    };
    static std::map<std::string, Listing> listings;
    const auto [found, added] = listings.try_emplace(textOf(directory));
    Listing& listing = found->second;
    if (added) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
            const std::string entryName = textOf(entry.path().filename());
            listing.names.insert(entryName);
            listing.byUpperCase.try_emplace(upperCase(entryName), entryName);
        }
    }
    if (listing.names.count(name)) return directory / pathOf(name);
    const auto caseless = listing.byUpperCase.find(upperCase(name));
    return caseless == listing.byUpperCase.end() ? fs::path() : directory / pathOf(caseless->second);
}

std::string pathAsFound(const std::string& path) {
#if defined(_WIN32)
    return path;
#else
    std::error_code error;
    fs::path found;
    for (const fs::path& part : pathOf(path)) {
        const fs::path spelt = found / part;
        if (part.has_root_path() || part == "." || part == ".." || fs::exists(fs::symlink_status(spelt, error))) {
            found = spelt;
            continue;
        }
        const fs::path caseless = findIgnoringCase(found.empty() ? fs::path(".") : found, textOf(part));
        if (caseless.empty()) return path;
        found = found / caseless.filename();
    }
    return textOf(found);
#endif
}

DatedCopy findDatedCopy(const fs::path& dateFolder, const std::string& directory, const std::string& fileName) {
    DatedCopy copy;
    std::error_code error;
#if defined(_WIN32)
    // The module's own test, on the module's own path: date\DIRECTORY\FILE_NAME
    // from the game's folder, in the ANSI code page, as the host's request
    // and the module's listing of the date folder have them.
    const std::string path =
        textOf(dateFolder) + "\\" + throughAnsiCodePage(directory) + "\\" + throughAnsiCodePage(fileName);
    if (_waccess(wideOf(path).c_str(), 4) != 0) return copy;
    copy.onDisk = pathOf(path);
#else
    // A "../" may lead out of the date directory into the date folder.
    const std::vector<std::string> parts = windowsParts(directory + "/" + fileName);
    if (parts.empty()) return copy;
    fs::path path = dateFolder;
    for (const std::string& part : parts) {
        path = findIgnoringCase(path, part);
        if (path.empty()) return copy;
    }
    const fs::file_status status = fs::status(path, error);  // one look, for both answers
    if (!fs::exists(status)) return copy;  // a link to nothing
    copy.onDisk = path;
    copy.kind = fs::is_directory(status) ? DatedCopy::Folder : DatedCopy::File;
    return copy;
#endif
    copy.kind = fs::is_directory(copy.onDisk, error) ? DatedCopy::Folder : DatedCopy::File;
    return copy;
}
