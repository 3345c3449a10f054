#include "dates/date_folder.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <unordered_map>

#include "core/state.h"
#include "dated/date_directories.h"
#include "dates/timeline_progress.h"
#include "system/utf8_paths.h"
#include "standin/fake_host.h"
#include "standin/files.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

struct CaselessLess {
    bool operator()(const std::string& a, const std::string& b) const { return listedBefore(a, b); }
};

// "  (the file Date/170801/Plane.DAT)" where the copy on disk is spelt
// otherwise than the path asked for; empty where it is not.
std::string spellingNote(const fs::path& dateFolder, const fs::path& asked, const fs::path& onDisk) {
    if (onDisk == asked) return {};
    return "  (the file " + textOf(dateFolder.filename() / onDisk.lexically_relative(dateFolder)) + ")";
}

// A date directory's entries as the system lists it, read once: a campaign
// of 1,000 directories of 200 files is 200,000 names, and asking the system
// of each (a test, a type, a size) costs some seconds under Wine where one
// listing of each directory costs a fraction of one.
struct Listed {
    std::string name;
    enum Kind { File, Folder, Other } kind;
    std::uintmax_t size;
};

struct Listing {
    std::vector<Listed> entries;
    std::unordered_map<std::string, std::size_t> byName, byUpperCase;  // the first listed of each
};

std::string upperCase(std::string text) {
    for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return text;
}

const Listing& listingOf(const fs::path& directory) {
    static std::map<std::string, Listing> listings;
    const auto [found, added] = listings.try_emplace(textOf(directory));
    Listing& listing = found->second;
    if (!added) return listing;
    std::vector<Listed>& listed = listing.entries;
#if defined(_WIN32)
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(wideOf(textOf(directory) + "\\*").c_str(), &data);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = utf8Of(data.cFileName);
            if (name == "." || name == "..") continue;
            const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            listed.push_back(Listed{name, folder ? Listed::Folder : Listed::File,
                                    (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow});
        } while (FindNextFileW(search, &data));
        FindClose(search);
    }
#else
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
        const bool file = entry.is_regular_file(error);
        listed.push_back(Listed{textOf(entry.path().filename()),
                                file ? Listed::File : entry.is_directory(error) ? Listed::Folder : Listed::Other,
                                file ? entry.file_size(error) : 0});
    }
#endif
    for (std::size_t i = 0; i < listed.size(); ++i) {
        listing.byName.try_emplace(listed[i].name, i);
        listing.byUpperCase.try_emplace(upperCase(listed[i].name), i);
    }
    return listing;
}

// DIRECTORY's entry NAME: the exact name, else the first listed that
// differs from it in ASCII case only; null when none.
const Listed* listedIn(const fs::path& directory, const std::string& name) {
    const Listing& listing = listingOf(directory);
    const auto exact = listing.byName.find(name);
    if (exact != listing.byName.end()) return &listing.entries[exact->second];
    const auto caseless = listing.byUpperCase.find(upperCase(name));
    return caseless == listing.byUpperCase.end() ? nullptr : &listing.entries[caseless->second];
}

#if defined(_WIN32)
// A name the system finds as listed, whatever its case: printable ASCII
// without a separator, a wildcard or another character no Windows name
// holds, a short name's '~' or a trailing dot or space. For any other the
// system's own test answers.
bool foundAsListed(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.back() == '.' || name.back() == ' ' || !isWindowsName(name))
        return false;
    for (const char c : name)
        if (c < 0x20 || c > 0x7e || c == '/' || c == '\\' || c == '~') return false;
    return true;
}
#endif

// What the module's readability test finds at date\DIRECTORY\NAME, from the
// directory's listing where that tells it.
DatedCopy datedCopyOf(const fs::path& dateFolder, const std::string& directory, const std::string& name) {
#if defined(_WIN32)
    if (foundAsListed(directory) && foundAsListed(name)) {
        DatedCopy copy;
        if (const Listed* listed = listedIn(dateFolder / pathOf(directory), name)) {
            copy.kind = listed->kind == Listed::Folder ? DatedCopy::Folder : DatedCopy::File;
            copy.onDisk = pathOf(textOf(dateFolder) + "\\" + directory + "\\" + name);
        }
        return copy;
    }
#endif
    return findDatedCopy(dateFolder, directory, name);
}

}  // namespace

std::vector<DateFolderEntry> listDateFolder(const fs::path& dateFolder) {
    std::error_code error;
    std::vector<DateFolderEntry> entries;
    if (!fs::is_directory(dateFolder, error)) return entries;
    for (const Listed& listed : listingOf(dateFolder).entries)
        entries.push_back(DateFolderEntry{listed.name, listed.kind == Listed::Folder});
#if !defined(_WIN32)
    // The module runs under Wine here, which lists a folder in its own
    // name order; on Windows the order is the file system's.
    std::sort(entries.begin(), entries.end(),
              [](const DateFolderEntry& a, const DateFolderEntry& b) { return listedBefore(a.name, b.name); });
#endif
    return entries;
}

std::vector<DateFolderEntry> withStoreEntries(std::vector<DateFolderEntry> entries,
                                              const std::vector<DateFolderEntry>& store) {
    for (const DateFolderEntry& stored : store) {
        const auto same = [&](const DateFolderEntry& entry) { return sameIgnoringCase(entry.name, stored.name); };
        if (std::find_if(entries.begin(), entries.end(), same) != entries.end()) continue;
        entries.push_back(stored);
        entries.back().storeOnly = true;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DateFolderEntry& a, const DateFolderEntry& b) { return listedBefore(a.name, b.name); });
    return entries;
}

std::vector<std::string> datedFileNames(const fs::path& dateFolder, const std::vector<DateFolderEntry>& entries) {
    std::error_code error;
    std::set<std::string, CaselessLess> names;
    for (const DateFolderEntry& entry : entries) {
        if (!entry.directory) continue;
        for (const Listed& listed : listingOf(dateFolder / pathOf(entry.name)).entries)
            if (listed.kind == Listed::File && isWindowsName(listed.name)) names.insert(listed.name);
    }
    return {names.begin(), names.end()};
}

std::string routedName(const std::string& request) {
    const std::size_t slash = request.rfind('\\');
    return slash == std::string::npos ? request : request.substr(slash + 1);
}

std::map<std::string, FoundCopy> loadIntoModule(const fs::path& dateFolder, const std::vector<DateFolderEntry>& entries,
                                                const std::vector<std::string>& requests, const fs::path& storeFolder,
                                                TimelineProgressLine* progress) {
    resetFakeHost();
    restoreLoadState();
    clearStandinFiles();
    for (const DateFolderEntry& entry : entries) addListedEntry(entry.name, entry.directory ? kDirectoryAttribute : 0);

    std::map<std::string, FoundCopy> copies;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const DateFolderEntry& entry = entries[e];
        if (progress != nullptr) progress->show("reading the date directories:", e, entries.size());
        if (!entry.directory) continue;
        for (const std::string& request : requests) {
            const std::string name = routedName(request);
            if (name.empty()) continue;
            const DatedCopy stored =
                storeFolder.empty() ? DatedCopy{} : datedCopyOf(storeFolder, entry.name, name);
            const bool inStore = stored.kind != DatedCopy::None;
            const fs::path& folder = inStore ? storeFolder : dateFolder;
            const DatedCopy copy = inStore ? stored : datedCopyOf(dateFolder, entry.name, name);
            if (copy.kind == DatedCopy::None) continue;
            const std::string candidate = std::string(kDateDirPrefix) + entry.name + "\\" + name;
            addStandinFile(candidate);
            const fs::path asked = folder / pathOf(entry.name) / pathOf(name);
            FoundCopy found{copy.kind, spellingNote(folder, asked, copy.onDisk), copy.onDisk};
            found.inStore = inStore;
            // The size, where the copy is an entry of its directory's listing.
            const Listed* listed = listedIn(copy.onDisk.parent_path(), textOf(copy.onDisk.filename()));
            if (listed != nullptr && listed->kind == Listed::File) {
                found.size = listed->size;
                found.sized = true;
            }
            copies[candidate] = found;
        }
    }
    scanDateDirectories();
    return copies;
}
