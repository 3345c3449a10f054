#include "dates/date_folder.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "core/state.h"
#include "dated/date_directories.h"
#include "system/utf8_paths.h"
#include "standin/fake_host.h"
#include "standin/files.h"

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

}  // namespace

std::vector<DateFolderEntry> listDateFolder(const fs::path& dateFolder) {
    std::error_code error;
    std::vector<DateFolderEntry> entries;
    if (!fs::is_directory(dateFolder, error)) return entries;
    for (const fs::directory_entry& entry : fs::directory_iterator(dateFolder, error))
        entries.push_back(DateFolderEntry{textOf(entry.path().filename()), entry.is_directory(error)});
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
        for (const fs::directory_entry& file : fs::directory_iterator(dateFolder / pathOf(entry.name), error)) {
            const std::string name = textOf(file.path().filename());
            if (file.is_regular_file(error) && isWindowsName(name)) names.insert(name);
        }
    }
    return {names.begin(), names.end()};
}

std::string routedName(const std::string& request) {
    const std::size_t slash = request.rfind('\\');
    return slash == std::string::npos ? request : request.substr(slash + 1);
}

std::map<std::string, FoundCopy> loadIntoModule(const fs::path& dateFolder, const std::vector<DateFolderEntry>& entries,
                                                const std::vector<std::string>& requests, const fs::path& storeFolder) {
    resetFakeHost();
    restoreLoadState();
    clearStandinFiles();
    for (const DateFolderEntry& entry : entries) addListedEntry(entry.name, entry.directory ? kDirectoryAttribute : 0);

    std::map<std::string, FoundCopy> copies;
    for (const DateFolderEntry& entry : entries) {
        if (!entry.directory) continue;
        for (const std::string& request : requests) {
            const std::string name = routedName(request);
            if (name.empty()) continue;
            const DatedCopy stored =
                storeFolder.empty() ? DatedCopy{} : findDatedCopy(storeFolder, entry.name, name);
            const bool inStore = stored.kind != DatedCopy::None;
            const fs::path& folder = inStore ? storeFolder : dateFolder;
            const DatedCopy copy = inStore ? stored : findDatedCopy(dateFolder, entry.name, name);
            if (copy.kind == DatedCopy::None) continue;
            const std::string candidate = std::string(kDateDirPrefix) + entry.name + "\\" + name;
            addStandinFile(candidate);
            const fs::path asked = folder / pathOf(entry.name) / pathOf(name);
            copies[candidate] = FoundCopy{copy.kind, spellingNote(folder, asked, copy.onDisk), copy.onDisk, inStore};
        }
    }
    scanDateDirectories();
    return copies;
}
