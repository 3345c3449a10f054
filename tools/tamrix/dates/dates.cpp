// tamrix dates: the date directories as the module lists them at start-up,
// and which copy of each file the host gets on a campaign date. The real
// folder is read here, its names found as the game's file calls find them
// (windows_names.h); the module's own listing filter, walk and choice run on
// the stand-in file functions, fed with what the folder holds.
#include <algorithm>
#include <cctype>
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
#include "game/utf8_paths.h"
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
    return "  (the file " + textOf(dateFolder.filename() / onDisk.lexically_relative(dateFolder)) + ")";
}

// The name the module routes by: what follows the last backslash.
std::string routedName(const std::string& request) {
    const std::size_t slash = request.rfind('\\');
    return slash == std::string::npos ? request : request.substr(slash + 1);
}

// Whether NAME reads as a file the host opens (data\\plane.dat): its last part
// has an extension of one to four letters or digits, a letter among them.
bool looksLikeHostFile(const std::string& name) {
    const std::size_t slash = name.find_last_of("\\/");
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0 || last.size() - dot - 1 < 1 || last.size() - dot - 1 > 4) return false;
    bool letter = false;
    for (const char c : last.substr(dot + 1)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        letter = letter || std::isalpha(static_cast<unsigned char>(c));
    }
    return letter;
}

// A word of a command line as the user types it again: quoted where the
// shell (cmd on Windows) would take it apart.
std::string typed(const std::string& word) {
#if defined(_WIN32)
    if (word.find_first_of(" \t&|<>^") == std::string::npos) return word;
    std::string quoted(1, '"');
    quoted.append(word).push_back('"');
    return quoted;
#else
    if (word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/-+=:,") ==
        std::string::npos)
        return word;
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
#endif
}

// For a FOLDER that is a file the host opens: the command meant, with the
// current folder first.
void sayFolderComesFirst(const DatesOptions& options) {
    if (!looksLikeHostFile(options.folder)) return;
    std::vector<std::string> words = {"tamrix", "dates", "."};
    if (!options.date.empty()) words.insert(words.end(), {"--date", options.date});
    words.push_back(options.folder);
    words.insert(words.end(), options.files.begin(), options.files.end());
    std::string meant;
    for (const std::string& word : words) meant.append(meant.empty() ? "" : " ").append(typed(word));
    std::fprintf(stderr, "tamrix dates: %s looks like a file the host opens; FOLDER comes first, the files after it: %s\n",
                 options.folder.c_str(), meant.c_str());
}

// A row of a table: LEAD, then NAME in a column WIDTH characters wide, then
// TEXT. A longer name stands alone and its text goes below it, in its column.
void printRow(const std::string& lead, const std::string& name, std::size_t width, const std::string& text) {
    if (text.empty()) {
        std::printf("%s%s\n", lead.c_str(), name.c_str());
    } else if (characterCount(name) <= width) {
        std::printf("%s%s%*s%s\n", lead.c_str(), name.c_str(), static_cast<int>(width - characterCount(name)), "",
                    text.c_str());
    } else {
        std::printf("%s%s\n%*s%s\n", lead.c_str(), name.c_str(), static_cast<int>(lead.size() + width), "",
                    text.c_str());
    }
}

// The width of a column of NAMES: the longest, at least LEAST, at most MOST.
template <typename Names, typename NameOf>
std::size_t columnWidth(const Names& names, NameOf&& nameOf, std::size_t least, std::size_t most) {
    std::size_t width = least;
    for (const auto& entry : names) {
        const std::size_t size = characterCount(nameOf(entry));
        if (size <= most) width = std::max(width, size);
    }
    return width;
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
    fs::path folder = pathOf(options.folder);
    if (folder.filename().empty() && folder.has_parent_path()) folder = folder.parent_path();
    if (!fs::exists(folder, error)) {
        std::fprintf(stderr, "tamrix dates: no folder %s\n", options.folder.c_str());
        sayFolderComesFirst(options);
        return 2;
    }
    if (!fs::is_directory(folder, error)) {
        std::fprintf(stderr, "tamrix dates: %s is a file; give the simulator's folder, which holds \"date\"\n",
                     options.folder.c_str());
        sayFolderComesFirst(options);
        return 2;
    }
    fs::path dateFolder = findIgnoringCase(folder, "date");
    if (dateFolder.empty() && sameIgnoringCase(textOf(folder.filename()), "date")) dateFolder = folder;
    if (dateFolder.empty()) dateFolder = folder / "date";

    // The folder's entries in the order the system lists them, as the
    // module's listing sees them.
    std::vector<FolderEntry> entries;
    const bool folderExists = fs::is_directory(dateFolder, error);
    if (folderExists) {
        for (const fs::directory_entry& entry : fs::directory_iterator(dateFolder, error))
            entries.push_back(FolderEntry{textOf(entry.path().filename()), entry.is_directory(error)});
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
            for (const fs::directory_entry& file : fs::directory_iterator(dateFolder / pathOf(entry.name), error)) {
                const std::string name = textOf(file.path().filename());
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
            const fs::path asked = dateFolder / pathOf(entry.name) / pathOf(name);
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
    std::printf("Date directories in %s, in listing order", textOf(dateFolder).c_str());
    std::printf(" (campaign date %04d-%02d-%02d, date string %s):\n", y, m, d, dateString);
    if (!folderExists) {
        if (fs::exists(dateFolder, error))
            std::printf("  %s is a file, not a folder: nothing is routed\n", textOf(dateFolder).c_str());
        else
            std::printf("  no folder %s: nothing is routed\n", textOf(dateFolder).c_str());
        ++warnings;
    } else if (dateDirCount == 0) {
        std::printf("  no date directories: nothing is routed\n");
    }
    // Long names keep the columns: the notes of a name wider than its column go below it.
    const std::size_t nameWidth =
        columnWidth(entries, [](const FolderEntry& e) -> const std::string& { return e.name; }, 14, 32) + 2;
    const std::string unnumbered(8, ' ');
    std::uint32_t position = 0;
    std::string previous;
    for (const FolderEntry& entry : entries) {
        const std::string& name = entry.name;
        if (!entry.directory) {
            printRow(unnumbered, name, nameWidth, "not a directory: skipped");
            continue;
        }
        if (name[0] == '.') continue;
        if (position >= dateDirCount || dateDirs[position] + kDateDirPrefixLength != name) {
            const bool tooLong = name.size() > kLongestDateDirName;
            std::size_t cut = 60;  // on a whole character
            while (tooLong && cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
            printRow(unnumbered, tooLong ? name.substr(0, cut) + "..." : name, nameWidth,
                     tooLong ? "name too long to be used: left out"
                             : "beyond the 1024 directories the module keeps: left out");
            ++warnings;
            continue;
        }
        std::string notes;
        const auto note = [&](const std::string& text) { notes += (notes.empty() ? "" : "; ") + text; };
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
        char number[16];
        std::snprintf(number, sizeof number, "  %4u  ", position + 1);
        printRow(number, name, nameWidth, notes);
        previous = name;
        ++position;
    }

    if (!requests.empty()) std::printf("\nOn %04d-%02d-%02d the host gets:\n", y, m, d);
    const std::size_t requestWidth =
        columnWidth(requests, [](const std::string& r) -> const std::string& { return r; }, 24, 40) + 2;
    for (const std::string& request : requests) {
        char routed[kRoutedPathSize];
        if (!routedOpenPath(request.c_str(), routed)) {
            printRow("  ", request, requestWidth, "its own file (no dated copy)");
        } else if (const FoundCopy& copy = copies.at(routed); copy.kind == DatedCopy::Folder) {
            // The open of a folder fails, and the module falls back.
            printRow("  ", request, requestWidth,
                     std::string("its own file: ") + routed + " is a folder, which the host cannot open");
            ++warnings;
        } else {
            printRow("  ", request, requestWidth, routed + copy.spelling);
        }
        if (request.find('/') != std::string::npos) {
            std::printf("    note: only '\\' separates folders for the module; '/' is part of the file name\n");
            ++warnings;
        }
    }
    return warnings == 0 ? 0 : 1;
}
