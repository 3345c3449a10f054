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
#include <string>
#include <system_error>
#include <vector>

#include "commands.h"
#include "core/state.h"
#include "dates/date_folder.h"
#include "dates/date_names.h"
#include "dates/timeline_command.h"
#include "dated/calendar.h"
#include "dated/date_directories.h"
#include "dated/routing_rule.h"
#include "system/utf8_paths.h"
#include "system/virtual_store.h"
#include "system/shell_words.h"
#include "system/windows_names.h"

namespace fs = std::filesystem;

namespace {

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

// For a FOLDER that is a file the host opens: the command meant, with the
// current folder first.
void sayFolderComesFirst(const DatesOptions& options) {
    if (!looksLikeHostFile(options.folder)) return;
    std::vector<std::string> words = {"tamrix", "dates", "."};
    if (!options.date.empty()) words.insert(words.end(), {"--date", options.date});
    words.push_back(options.folder);
    words.insert(words.end(), options.files.begin(), options.files.end());
    const std::string meant = shellCommand(words);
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

// The date folder of Windows' VirtualStore for the game's; empty when there
// is none.
fs::path storeDateFolder(const fs::path& gameFolder) {
    const GameFile store = findGameFile(textOf(gameFolder), "date");
    std::error_code error;
    return store.inStore.empty() || !fs::is_directory(pathOf(store.inStore), error) ? fs::path()
                                                                                    : pathOf(store.inStore);
}

// Date folders in Windows' VirtualStore: the game sees each file there as
// if it stood in the game's own date folder, in place of one of the same
// path. Says which of STORE_FOLDER's (the store's date folder), at most
// kStoreFilesShown of them; false when there is none.
constexpr std::size_t kStoreFilesShown = 10;
bool sayStoreDateFiles(const fs::path& storeFolder, const fs::path& dateFolder) {
    std::error_code error;
    if (storeFolder.empty()) return false;
    std::vector<std::string> lines;
    for (fs::recursive_directory_iterator it(storeFolder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        const fs::path relative = it->path().lexically_relative(storeFolder);
        const std::string here = pathAsFound(textOf(dateFolder / relative));
        lines.push_back(textOf(relative) + (fs::exists(pathOf(here), error) ? ": in place of " + here : ": not in " +
                                                                                             textOf(dateFolder)));
    }
    std::sort(lines.begin(), lines.end(), listedBefore);
    std::printf("Windows' VirtualStore holds date folders for this game too, %s: the game sees each file there as "
                "if it stood in %s, in place of one of the same path (below, what the game gets, the store's "
                "marked):\n",
                textOf(storeFolder).c_str(), textOf(dateFolder).c_str());
    for (std::size_t i = 0; i < std::min(lines.size(), kStoreFilesShown); ++i) std::printf("  %s\n", lines[i].c_str());
    if (lines.size() > kStoreFilesShown) std::printf("  ... and %zu more\n", lines.size() - kStoreFilesShown);
    if (lines.empty()) std::printf("  (no files in them)\n");
    std::printf("Move what you want the game to have into %s (an editor run as administrator can), and delete "
                "the VirtualStore's date folder.\n\n",
                textOf(dateFolder).c_str());
    return true;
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
    fs::path dateFolder = pathOf(foundInFolder(textOf(folder), "date"));
    if (!fs::exists(dateFolder, error) && sameIgnoringCase(textOf(folder.filename()), "date")) dateFolder = folder;

    // What the game lists and opens: the folder with its VirtualStore copy.
    const fs::path storeFolder = storeDateFolder(dateFolder.parent_path());
    if (options.timeline) return runTimeline(options, folder, dateFolder, storeFolder);
    const std::vector<DateFolderEntry> storeEntries = listDateFolder(storeFolder);
    const std::vector<DateFolderEntry> entries = withStoreEntries(listDateFolder(dateFolder), storeEntries);
    const bool folderExists = fs::is_directory(dateFolder, error);

    // The file names asked about, or every file of every date directory.
    std::vector<std::string> requests = options.files;
    if (options.files.empty()) {
        requests = datedFileNames(dateFolder, entries, storeFolder, storeEntries);
    }
    if (options.listingOnly) requests.clear();
    const std::map<std::string, FoundCopy> copies = loadIntoModule(dateFolder, entries, requests, storeFolder);

    setDefaultCampaignDay(dayNumberFromDate(date.month, date.day, date.year));
    std::int32_t m = 0, d = 0, y = 0;
    currentCampaignDate(&m, &d, &y);
    char dateString[kDateStringSize];
    formatDateString(dateString, m, d, y);
    const std::uint32_t stop = walkStop(dateString);

    int warnings = sayStoreDateFiles(storeFolder, dateFolder) ? 1 : 0;
    std::printf("Date directories in %s, in listing order", textOf(dateFolder).c_str());
    std::printf(" (campaign date %04d-%02d-%02d, date string %s):\n", y, m, d, dateString);
    if (!folderExists && !storeFolder.empty()) {
        std::printf("  no folder %s: the game gets the VirtualStore's alone\n", textOf(dateFolder).c_str());
    } else if (!folderExists) {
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
        columnWidth(entries, [](const DateFolderEntry& e) -> const std::string& { return e.name; }, 14, 32) + 2;
    const std::string unnumbered(8, ' ');
    std::uint32_t position = 0;
    std::string previous;
    for (const DateFolderEntry& entry : entries) {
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
        if (entry.storeOnly) note("in the VirtualStore alone");
        const std::string nameNote = directoryNameNote(name, entries);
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
            printRow("  ", request, requestWidth, "its own file (no dated copy on this date)");
        } else if (const FoundCopy& copy = copies.at(routed); copy.kind == DatedCopy::Folder) {
            // The open of a folder fails, and the module falls back.
            printRow("  ", request, requestWidth,
                     std::string("its own file: ") + routed + " is a folder, which the host cannot open");
            ++warnings;
        } else if (copy.inStore) {
            // What the store changes: the copy the game gets is not the folder's.
            std::string relative = routed;
#if !defined(_WIN32)
            std::replace(relative.begin(), relative.end(), '\\', '/');
#endif
            const std::string own = pathAsFound(textOf(dateFolder.parent_path() / pathOf(relative)));
            printRow("  ", request, requestWidth,
                     routed + copy.spelling + "  (the VirtualStore's copy, " +
                         (fs::exists(pathOf(own), error) ? "in place of " + own + ")" : "which the game folder lacks)"));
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
