// tamrix dates: the date directories as the module lists them at start-up,
// and which copy of each file the host gets on a campaign date. The real
// folder is read here, its names found as the game's file calls find them
// (windows_names.h); the module's own listing filter, walk and choice run on
// the stand-in file functions, fed with what the folder holds.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "core/state.h"
#include "dates/date_names.h"
#include "dated/calendar.h"
#include "dated/date_directories.h"
#include "dated/routing_rule.h"
#include "standin/fake_host.h"
#include "standin/files.h"
#include "windows_names.h"

namespace fs = std::filesystem;

namespace {

struct FolderEntry {
    std::string name;
    bool directory;
};

struct FoundCopy {
    DatedCopy::Kind kind;
    std::string spelling;  // a note of the name on disk where it is spelt otherwise
};

struct CaselessLess {
    bool operator()(const std::string& a, const std::string& b) const { return listedBefore(a, b); }
};

// "  (the file Date/170801/Plane.DAT)" where the copy on disk is spelt
// otherwise than the path asked for; empty where it is not.
std::string spellingNote(const fs::path& dateFolder, const fs::path& asked, const fs::path& onDisk) {
    if (onDisk == asked) return {};
    return "  (the file " + (dateFolder.filename() / onDisk.lexically_relative(dateFolder)).string() + ")";
}

// The name the module routes by: what follows the last backslash.
std::string routedName(const std::string& request) {
    const std::size_t slash = request.rfind('\\');
    return slash == std::string::npos ? request : request.substr(slash + 1);
}

}  // namespace

int runDates(const DatesOptions& options) {
    CalendarDate date{1918, 7, 1};  // the module's default campaign day
    if (!options.date.empty()) {
        const std::string problem = readCampaignDate(options.date, date);
        if (!problem.empty()) {
            std::fprintf(stderr, "tamrix dates: --date %s\n", problem.c_str());
            return 2;
        }
    }

    // FOLDER holds "date" (found without regard to case, as the game finds
    // it), or is the "date" folder itself.
    std::error_code error;
    fs::path folder = options.folder;
    if (folder.filename().empty() && folder.has_parent_path()) folder = folder.parent_path();
    if (!fs::exists(folder, error)) {
        std::fprintf(stderr, "tamrix dates: no folder %s\n", options.folder.c_str());
        return 2;
    }
    if (!fs::is_directory(folder, error)) {
        std::fprintf(stderr, "tamrix dates: %s is a file; give the simulator's folder, which holds \"date\"\n",
                     options.folder.c_str());
        return 2;
    }
    fs::path dateFolder = findIgnoringCase(folder, "date");
    if (dateFolder.empty() && sameIgnoringCase(folder.filename().string(), "date")) dateFolder = folder;
    if (dateFolder.empty()) dateFolder = folder / "date";

    // The folder's entries in the order the system lists them, as the
    // module's listing sees them.
    std::vector<FolderEntry> entries;
    const bool folderExists = fs::is_directory(dateFolder, error);
    if (folderExists) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dateFolder, error))
            entries.push_back(FolderEntry{entry.path().filename().string(), entry.is_directory(error)});
#if !defined(_WIN32)
        // The module runs under Wine here, which lists a folder in its own
        // name order; on Windows the order is the file system's.
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return listedBefore(a.name, b.name); });
#endif
    }

    resetFakeHost();
    restoreLoadState();
    clearStandinFiles();
    for (const FolderEntry& entry : entries) addListedEntry(entry.name, entry.directory ? kDirectoryAttribute : 0);

    // The file names asked about, or every file of every date directory
    // (one spelling of a name: the host gets the same file by any).
    std::vector<std::string> requests = options.files;
    if (requests.empty()) {
        std::set<std::string, CaselessLess> names;
        for (const FolderEntry& entry : entries) {
            if (!entry.directory) continue;
            for (const fs::directory_entry& file : fs::directory_iterator(dateFolder / entry.name, error)) {
                const std::string name = file.path().filename().string();
                if (file.is_regular_file(error) && isWindowsName(name)) names.insert(name);
            }
        }
        requests.assign(names.begin(), names.end());
    }
    if (options.listingOnly) requests.clear();
    // What the module's readability test finds, by the candidate path it builds.
    std::map<std::string, FoundCopy> copies;
    for (const FolderEntry& entry : entries) {
        if (!entry.directory) continue;
        for (const std::string& request : requests) {
            const std::string name = routedName(request);
            if (name.empty()) continue;
            const DatedCopy copy = findDatedCopy(dateFolder, entry.name, name);
            if (copy.kind == DatedCopy::None) continue;
            const std::string candidate = std::string(kDateDirPrefix) + entry.name + "\\" + name;
            addStandinFile(candidate);
            const fs::path asked = dateFolder / entry.name / name;
            copies[candidate] = FoundCopy{copy.kind, spellingNote(dateFolder, asked, copy.onDisk)};
        }
    }

    scanDateDirectories();
    setDefaultCampaignDay(dayNumberFromDate(date.month, date.day, date.year));
    std::int32_t m = 0, d = 0, y = 0;
    currentCampaignDate(&m, &d, &y);
    char dateString[kDateStringSize];
    formatDateString(dateString, m, d, y);
    const std::uint32_t stop = walkStop(dateString);

    int warnings = 0;
    std::printf("Date directories in %s, in listing order", dateFolder.string().c_str());
    std::printf(" (campaign date %04d-%02d-%02d, date string %s):\n", y, m, d, dateString);
    if (!folderExists) {
        if (fs::exists(dateFolder, error))
            std::printf("  %s is a file, not a folder: nothing is routed\n", dateFolder.string().c_str());
        else
            std::printf("  no folder %s: nothing is routed\n", dateFolder.string().c_str());
        ++warnings;
    } else if (dateDirCount == 0) {
        std::printf("  no date directories: nothing is routed\n");
    }
    std::uint32_t position = 0;
    std::string previous;
    for (const FolderEntry& entry : entries) {
        const std::string& name = entry.name;
        if (!entry.directory) {
            std::printf("        %-14s not a directory: skipped\n", name.c_str());
            continue;
        }
        if (name[0] == '.') continue;
        if (position >= dateDirCount || dateDirs[position] + kDateDirPrefixLength != name) {
            const bool tooLong = name.size() > kLongestDateDirName;
            std::printf("        %-14.60s %s: left out\n", name.c_str(),
                        tooLong ? "name too long to be used" : "beyond the 1024 directories the module keeps");
            ++warnings;
            continue;
        }
        std::string notes;
        const auto note = [&](const std::string& text) { notes += (notes.empty() ? "  " : "; ") + text; };
        const std::string nameNote = dateDirectoryNameNote(name);
        bool flagged = !nameNote.empty();
        if (flagged) note(nameNote);
        if (!previous.empty() && name < previous) {
            note("out of order");
            flagged = true;
        }
        if (position == stop) note("the walk stops here (later than the date)");
        if (position > stop && name <= std::string(dateString)) {
            note("never looked at: an earlier entry stopped the walk");
            flagged = true;
        }
        warnings += flagged ? 1 : 0;
        if (notes.empty())
            std::printf("  %4u  %s\n", position + 1, name.c_str());
        else
            std::printf("  %4u  %-14s%s\n", position + 1, name.c_str(), notes.c_str());
        previous = name;
        ++position;
    }

    if (!requests.empty()) std::printf("\nOn %04d-%02d-%02d the host gets:\n", y, m, d);
    for (const std::string& request : requests) {
        char routed[kRoutedPathSize];
        if (!routedOpenPath(request.c_str(), routed)) {
            std::printf("  %-24s its own file (no dated copy)\n", request.c_str());
        } else if (const FoundCopy& copy = copies.at(routed); copy.kind == DatedCopy::Folder) {
            // The open of a folder fails, and the module falls back.
            std::printf("  %-24s its own file: %s is a folder, which the host cannot open\n", request.c_str(),
                        routed);
            ++warnings;
        } else {
            std::printf("  %-24s %s%s\n", request.c_str(), routed, copy.spelling.c_str());
        }
        if (request.find('/') != std::string::npos) {
            std::printf("    note: only '\\' separates folders for the module; '/' is part of the file name\n");
            ++warnings;
        }
    }
    return warnings == 0 ? 0 : 1;
}
