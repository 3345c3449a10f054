// tamrix dates: the date directories as the module lists them at start-up,
// and which copy of each file the host gets on a campaign date. The real
// folder is read here; the module's own listing filter, walk and choice run
// on the stand-in file functions, fed with what the folder holds.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "core/state.h"
#include "dated/calendar.h"
#include "dated/date_directories.h"
#include "dated/routing_rule.h"
#include "standin/fake_host.h"
#include "standin/files.h"

namespace fs = std::filesystem;

namespace {

struct FolderEntry {
    std::string name;
    bool directory;
};

// Names of six digits sort as text in the order of their dates, 180701 before 180715; another
// length or character breaks that.
bool sixDigits(const std::string& name) {
    if (name.size() != 6) return false;
    for (char c : name) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The type is tested before the open because on some systems a stream opens on a directory too. A
// missing path gives false through the error code, without an exception.
bool readable(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// The trailing %c catches text after the day: "1918-07-01x" converts four fields, not three, and
// is refused. The outputs are written once every test has passed, so a refused text leaves the
// caller's values as they were.
bool parseDate(const std::string& text, std::uint32_t& year, std::uint32_t& month, std::uint32_t& day) {
    unsigned y = 0, m = 0, d = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &y, &m, &d, &tail) != 3) return false;
    if (m < 1 || m > 12 || d < 1 || d > 31) return false;
    year = y;
    month = m;
    day = d;
    return true;
}

// The name the module routes by: what follows the last backslash.
std::string routedName(const std::string& request) {
    const std::size_t slash = request.rfind('\\');
    return slash == std::string::npos ? request : request.substr(slash + 1);
}

}  // namespace

int runDates(const DatesOptions& options) {
    fs::path dateFolder = fs::path(options.folder) / "date";
    std::error_code error;
    // A "date" folder inside the given one wins; the given folder itself is taken when there is
    // none and its own name is "date".
    if (!fs::is_directory(dateFolder, error) && fs::path(options.folder).filename() == "date")
        dateFolder = options.folder;

    std::uint32_t year = 1918, month = 7, day = 1;  // the module's default campaign day
    if (!options.date.empty() && !parseDate(options.date, year, month, day)) {
        std::fprintf(stderr, "tamrix dates: the date %s is not YYYY-MM-DD\n", options.date.c_str());
        return 2;
    }

    // The folder's entries in the order the system lists them, as the
    // module's listing sees them.
    std::vector<FolderEntry> entries;
    // A missing folder does not end the run: the entries stay empty, and the report says so and
    // counts a warning, for exit status 1.
    const bool folderExists = fs::is_directory(dateFolder, error);
    if (folderExists) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dateFolder, error))
            entries.push_back(FolderEntry{entry.path().filename().string(), entry.is_directory(error)});
#if !defined(_WIN32)
        // The module runs under Wine here, which lists a folder in name
        // order; on Windows the order is the file system's own.
        std::sort(entries.begin(), entries.end(),
                  [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
#endif
    }

    resetFakeHost();
    restoreLoadState();
    clearStandinFiles();
    for (const FolderEntry& entry : entries) addListedEntry(entry.name, entry.directory ? kDirectoryAttribute : 0);

    // The file names asked about, or every file of every date directory.
    std::vector<std::string> requests = options.files;
    if (requests.empty()) {
        // The set holds a name once however many directories have it, and gives the report a
        // sorted order.
        std::set<std::string> names;
        for (const FolderEntry& entry : entries) {
            if (!entry.directory) continue;
            for (const fs::directory_entry& file : fs::directory_iterator(dateFolder / entry.name, error)) {
                if (file.is_regular_file(error)) names.insert(file.path().filename().string());
            }
        }
        requests.assign(names.begin(), names.end());
    }
    for (const FolderEntry& entry : entries) {
        if (!entry.directory) continue;
        for (const std::string& request : requests) {
            const std::string name = routedName(request);
            // A request ending in a backslash has an empty name, which would join to the directory
            // itself, so it is skipped.
            if (!name.empty() && readable(dateFolder / entry.name / name))
                addStandinFile(std::string(kDateDirPrefix) + entry.name + "\\" + name);
        }
    }

    scanDateDirectories();
    setDefaultCampaignDay(dayNumberFromDate(month, day, year));
    // The date is read back from the module, so the report shows the day it routes by, not the
    // text given.
    std::int32_t m = 0, d = 0, y = 0;
    currentCampaignDate(&m, &d, &y);
    char dateString[kDateStringSize];
    const bool dateRoutes = formatDateString(dateString, m, d, y) == 6;
    const std::uint32_t stop = dateRoutes ? walkStop(dateString) : 0;

    int warnings = 0;
    std::printf("Date directories in %s, in listing order", dateFolder.string().c_str());
    std::printf(" (campaign date %04d-%02d-%02d, date string %s):\n", y, m, d, dateString);
    if (!folderExists) {
        std::printf("  no folder %s: nothing is routed\n", dateFolder.string().c_str());
        ++warnings;
    } else if (dateDirCount == 0) {
        std::printf("  no date directories: nothing is routed\n");
    }
    // Index into dateDirs of the next directory the module kept; it moves on only when an entry
    // matches.
    std::uint32_t position = 0;
    std::string previous;
    for (const FolderEntry& entry : entries) {
        const std::string& name = entry.name;
        if (!entry.directory) {
            std::printf("        %-14s not a directory: skipped\n", name.c_str());
            continue;
        }
        if (name[0] == '.') continue;
        // The bound is tested first, as dateDirs has no entry to compare past dateDirCount. A
        // mismatch means the module left this entry out; position stays, so the next entry is
        // compared with the same slot.
        if (position >= dateDirCount || dateDirs[position] + kDateDirPrefixLength != name) {
            const bool tooLong = name.size() > kLongestDateDirName;
            std::printf("        %-14.60s %s: left out\n", name.c_str(),
                        tooLong ? "name too long to be used" : "beyond the 1024 directories the module keeps");
            ++warnings;
            continue;
        }
        std::string notes;
        bool flagged = false;
        if (!sixDigits(name)) {
            notes += "  not six digits (YYMMDD): takes part by text comparison only";
            flagged = true;
        }
        if (!previous.empty() && name < previous) {
            notes += "  out of order";
            flagged = true;
        }
        if (dateRoutes && position == stop) notes += "  the walk stops here (later than the date)";
        // For 1918-07-10 (180710) and the listing 180701, 180801, 180705, the walk stops at
        // position 1. 180705 at position 2 is not later than the date, yet is not reached, so it
        // is flagged.
        if (dateRoutes && position > stop && name <= std::string(dateString)) {
            notes += "  never looked at: an earlier entry stopped the walk";
            flagged = true;
        }
        // One warning per directory however many notes it has: 180705 above is also out of order,
        // but counts once. The stop itself is normal and does not count.
        warnings += flagged ? 1 : 0;
        if (notes.empty())
            std::printf("  %4u  %s\n", position + 1, name.c_str());
        else
            std::printf("  %4u  %-14s%s\n", position + 1, name.c_str(), notes.c_str());
        // Left-out entries do not get here, so the order is judged between kept directories.
        previous = name;
        ++position;
    }

    if (!requests.empty()) std::printf("\nOn %04d-%02d-%02d the host gets:\n", y, m, d);
    if (!dateRoutes) std::printf("  (a campaign date outside 1900-1999 routes nothing)\n");
    for (const std::string& request : requests) {
        char routed[kRoutedPathSize];
        // The whole request is passed, as the host would; routed is read only when the call
        // reports a dated copy.
        if (routedOpenPath(request.c_str(), routed))
            std::printf("  %-24s %s\n", request.c_str(), routed);
        else
            std::printf("  %-24s its own file (no dated copy)\n", request.c_str());
        if (request.find('/') != std::string::npos) {
            std::printf("    note: only '\\' separates folders for the module; '/' is part of the file name\n");
            ++warnings;
        }
    }
    return warnings == 0 ? 0 : 1;
}
