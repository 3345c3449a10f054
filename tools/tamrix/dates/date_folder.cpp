#include "dates/date_folder.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include "core/state.h"
#include "dated/date_directories.h"
#include "dates/date_names.h"
#include "dates/timeline_progress.h"
#include "system/parallel.h"
#include "system/utf8_paths.h"
#include "standin/fake_host.h"
#include "standin/files.h"

#if defined(_WIN32)
#include <windows.h>

#include <atomic>

#include "system/later_windows.h"
#endif

namespace fs = std::filesystem;

namespace {

struct CaselessLess {
    bool operator()(const std::string& a, const std::string& b) const { return listedBefore(a, b); }
};

// "  (the file Date/170801/Plane.DAT)", of a copy on disk spelt otherwise
// than the path asked for.
std::string spellingNote(const fs::path& dateFolder, const fs::path& onDisk) {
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
    // The entries in the order of their names with ASCII case ignored, those
    // of names equal so in listing order.
    std::vector<std::uint32_t> caseless;
};

// The listings read, by the directory's text. Kept for the rest of the run,
// and not freed at its end: a campaign's hundreds of thousands of names take
// the runtime's heap some time to free.
std::unordered_map<std::string, Listing>& listings() {
    static auto& held = *new std::unordered_map<std::string, Listing>;
    return held;
}

#if defined(_WIN32)
// FindExInfoBasic (no short names, which the listing has no use for) and
// FIND_FIRST_EX_LARGE_FETCH, which Windows takes from 7 on; Vista and XP
// refuse the call, and the listing then asks as they know, for the same
// entries. Whether they are taken is found by the first listing that
// Windows answers with them, or refuses with them and answers without them,
// and remembered; one that fails both ways (a path refused for itself)
// says nothing of them.
constexpr auto kInfoBasic = static_cast<FINDEX_INFO_LEVELS>(1);
constexpr DWORD kLargeFetch = 2;
enum NewerListing : int { kNotTriedYet, kTaken, kRefused };
std::atomic<int> newerListing{kNotTriedYet};

bool refusesOptions(DWORD error) {
    return error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_LEVEL || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_FLAGS;
}

HANDLE firstListed(const std::wstring& pattern, WIN32_FIND_DATAW& data) {
    if (newerListing.load() != kRefused) {
        // The test switch lays out what Vista answers.
        HANDLE search = INVALID_HANDLE_VALUE;
        if (olderWindowsForced()) SetLastError(ERROR_INVALID_PARAMETER);
        else search = FindFirstFileExW(pattern.c_str(), kInfoBasic, &data, FindExSearchNameMatch, nullptr, kLargeFetch);
        if (search != INVALID_HANDLE_VALUE) newerListing.store(kTaken);
        if (search != INVALID_HANDLE_VALUE || !refusesOptions(GetLastError())) return search;
    }
    const HANDLE older = FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data, FindExSearchNameMatch, nullptr, 0);
    int notTriedYet = kNotTriedYet;  // once taken, a refusal was the path's own
    if (older != INVALID_HANDLE_VALUE) newerListing.compare_exchange_strong(notTriedYet, kRefused);
    return older;
}
#endif

Listing listingRead(const fs::path& directory) {
    Listing listing;
    std::vector<Listed>& listed = listing.entries;
#if defined(_WIN32)
    WIN32_FIND_DATAW data;
    const HANDLE search = firstListed(wideOf(textOf(directory) + "\\*"), data);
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
    listing.caseless.resize(listed.size());
    for (std::uint32_t i = 0; i < listed.size(); ++i) listing.caseless[i] = i;
    std::stable_sort(listing.caseless.begin(), listing.caseless.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return listedBefore(listed[a].name, listed[b].name); });
    return listing;
}

const Listing& listingOf(const fs::path& directory) {
    const auto [found, added] = listings().try_emplace(textOf(directory));
    if (added) found->second = listingRead(directory);
    return found->second;
}

// Lists those of the directories not listed yet, several at once.
void listAhead(const std::vector<fs::path>& directories) {
    std::vector<std::pair<std::string, const fs::path*>> unlisted;
    for (const fs::path& directory : directories) {
        std::string text = textOf(directory);
        if (listings().count(text) == 0) unlisted.emplace_back(std::move(text), &directory);
    }
    std::vector<Listing> read(unlisted.size());
    inParallel(unlisted.size(), [&](std::size_t i) { read[i] = listingRead(*unlisted[i].second); });
    for (std::size_t i = 0; i < unlisted.size(); ++i) listings().try_emplace(unlisted[i].first, std::move(read[i]));
}

// The directories of ENTRIES in FOLDER.
std::vector<fs::path> directoriesOf(const fs::path& folder, const std::vector<DateFolderEntry>& entries) {
    std::vector<fs::path> directories;
    for (const DateFolderEntry& entry : entries)
        if (entry.directory) directories.push_back(folder / pathOf(entry.name));
    return directories;
}

// The listing's entry NAME: the exact name, else the first listed that
// differs from it in ASCII case only; null when none.
const Listed* listedIn(const Listing& listing, const std::string& name) {
    const auto [from, to] = std::equal_range(
        listing.caseless.begin(), listing.caseless.end(), name, [&](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string>)
                return listedBefore(a, listing.entries[b].name);
            else
                return listedBefore(listing.entries[a].name, b);
        });
    for (auto at = from; at != to; ++at)
        if (listing.entries[*at].name == name) return &listing.entries[*at];
    return from == to ? nullptr : &listing.entries[*from];
}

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

// A date directory of a folder, listed once it is first asked of.
class DirectoryLook {
public:
    DirectoryLook(const fs::path& folder, const std::string& directory)
        : folder_(folder), directory_(directory), plain_(foundAsListed(directory)) {}

    // What the module's readability test finds at date\DIRECTORY\NAME (of
    // a name that PLAIN says is found as listed), from the directory's
    // listing where that tells it, with the copy's size where the listing
    // gives it as a file.
    FoundCopy find(const std::string& name, bool plain) {
        FoundCopy found{DatedCopy::None, {}, {}};
        if (plain_ && plain) {
            if (listing_ == nullptr) {
                const fs::path path = folder_ / pathOf(directory_);
                text_ = textOf(path);
                listing_ = &listingOf(path);
            }
            const Listed* listed = listedIn(*listing_, name);
            if (listed == nullptr) return found;
            if (listed->kind != Listed::Other) {
                found.kind = listed->kind == Listed::Folder ? DatedCopy::Folder : DatedCopy::File;
#if defined(_WIN32)
                // The system finds the copy by the name asked for.
                found.onDisk = text_ + "\\" + name;
#else
                // The stand-in of the system finds the listed spelling.
                found.onDisk = text_ + "/" + listed->name;
                if (listed->name != name) found.spelling = spellingNote(folder_, pathOf(found.onDisk));
#endif
                found.sized = listed->kind == Listed::File;
                found.size = found.sized ? listed->size : 0;
                return found;
            }
        }
        const DatedCopy copy = findDatedCopy(folder_, directory_, name);
        if (copy.kind == DatedCopy::None) return found;
        found.kind = copy.kind;
        found.onDisk = textOf(copy.onDisk);
        if (copy.onDisk != folder_ / pathOf(directory_) / pathOf(name))
            found.spelling = spellingNote(folder_, copy.onDisk);
        // The size, where the copy is an entry of its directory's listing.
        const Listed* listed = listedIn(listingOf(copy.onDisk.parent_path()), textOf(copy.onDisk.filename()));
        if (listed != nullptr && listed->kind == Listed::File) {
            found.size = listed->size;
            found.sized = true;
        }
        return found;
    }

private:
    const fs::path& folder_;
    const std::string& directory_;
    bool plain_;
    std::string text_;
    const Listing* listing_ = nullptr;
};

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
    // Without a store the game gets the folder's own order, which on a FAT
    // or exFAT drive is no name order.
    if (store.empty()) return entries;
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
    std::unordered_set<std::string> seen;  // a campaign's directories mostly hold the same names
    listAhead(directoriesOf(dateFolder, entries));
    for (const DateFolderEntry& entry : entries) {
        if (!entry.directory) continue;
        for (const Listed& listed : listingOf(dateFolder / pathOf(entry.name)).entries)
            if (listed.kind == Listed::File && seen.insert(listed.name).second && isWindowsName(listed.name))
                names.insert(listed.name);
    }
    return {names.begin(), names.end()};
}

std::vector<std::string> datedFileNames(const fs::path& dateFolder, const std::vector<DateFolderEntry>& entries,
                                        const fs::path& storeFolder, const std::vector<DateFolderEntry>& storeEntries) {
    std::vector<std::string> names = datedFileNames(dateFolder, entries);
    for (const std::string& name : datedFileNames(storeFolder, storeEntries))
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& known) { return sameIgnoringCase(known, name); }))
            names.push_back(name);
    std::sort(names.begin(), names.end(), listedBefore);
    return names;
}

std::string directoryNameNote(const std::string& name, const std::vector<DateFolderEntry>& entries) {
    std::string note = dateDirectoryNameNote(name);
    const std::string advice = " name it ";
    const std::size_t at = note.rfind(advice);
    if (at == std::string::npos) return note;
    const std::string meant = note.substr(at + advice.size());
    const bool there = std::any_of(entries.begin(), entries.end(), [&](const DateFolderEntry& entry) {
        return entry.directory && sameIgnoringCase(entry.name, meant);
    });
    // "for 1918-07-15 name it 180715": "180715, for 1918-07-15, is there too: ..."
    const std::size_t day = note.rfind("for ", at);
    if (there && day != std::string::npos)
        note.replace(day, std::string::npos,
                     meant + ", for " + note.substr(day + 4, at - day - 4) +
                         ", is there too: its files go into that one");
    return note;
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

    // The names routed by, each once, and whether the listings tell of them.
    std::vector<std::string> names;
    std::vector<bool> plain;
    std::unordered_set<std::string> seen;
    for (const std::string& request : requests) {
        std::string name = routedName(request);
        if (name.empty() || !seen.insert(name).second) continue;
        plain.push_back(foundAsListed(name));
        names.push_back(std::move(name));
    }
    if (std::find(plain.begin(), plain.end(), true) != plain.end()) {
        listAhead(directoriesOf(dateFolder, entries));
        if (!storeFolder.empty()) listAhead(directoriesOf(storeFolder, entries));
    }
    std::map<std::string, FoundCopy> copies;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const DateFolderEntry& entry = entries[e];
        if (progress != nullptr) progress->show("reading the date directories:", e, entries.size());
        if (!entry.directory) continue;
        DirectoryLook inFolder(dateFolder, entry.name), inStore(storeFolder, entry.name);
        const std::string inDate = std::string(kDateDirPrefix) + entry.name + "\\";
        for (std::size_t n = 0; n < names.size(); ++n) {
            FoundCopy found =
                storeFolder.empty() ? FoundCopy{DatedCopy::None, {}, {}} : inStore.find(names[n], plain[n]);
            found.inStore = found.kind != DatedCopy::None;
            if (!found.inStore) found = inFolder.find(names[n], plain[n]);
            if (found.kind == DatedCopy::None) continue;
            std::string candidate = inDate + names[n];
            addStandinFile(candidate);
            copies.emplace_hint(copies.end(), std::move(candidate), std::move(found));
        }
    }
    scanDateDirectories();
    return copies;
}
