#include "dates/timeline_command.h"

#include <algorithm>
#include <map>
#include <set>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "core/state.h"
#include "dated/calendar.h"
#include "dated/date_directories.h"
#include "dates/date_folder.h"
#include "dates/date_names.h"
#include "dates/route_lines.h"
#include "dates/timeline.h"
#include "dates/timeline_checks.h"
#include "dates/timeline_progress.h"
#include "dates/timeline_svg.h"
#include "system/files.h"
#include "system/utf8_paths.h"
#include "system/output_file.h"
#include "system/virtual_store.h"
#include "system/windows_names.h"
#include "start_logs.h"

namespace fs = std::filesystem;

namespace {

struct Span {
    std::int32_t first, last;
    bool openStart, openEnd;  // the span is the date directories': before and after it nothing changes
};

// Whether the day is where the span begins or ends by default.
bool opensBefore(const Timeline& timeline, const CopyRange& range, const Span& span) {
    return span.openStart && range.first == timeline.first;
}
bool opensAfter(const Timeline& timeline, const CopyRange& range, const Span& span) {
    return span.openEnd && range.last == timeline.last;
}

Span theSpan;  // for rangeText, which the chart calls back

std::string daysOf(const Timeline& timeline, const CopyRange& range) {
    const bool before = opensBefore(timeline, range, theSpan), after = opensAfter(timeline, range, theSpan);
    if (before && after) return "on every day";
    if (before) return "until " + dayText(range.last);
    if (after) return "from " + dayText(range.first);
    if (range.first == range.last) return "on " + dayText(range.first);
    return dayText(range.first) + " to " + dayText(range.last);
}

// What the listing notes of a range's days: a folder the walk chose, an
// early stop.
std::vector<std::string> notesOf(const CopyRange& range) {
    std::vector<std::string> notes;
    if (!range.folder.empty()) notes.push_back(range.folder + " is a folder, which the host cannot open");
    if (!range.passedOver.empty()) {
        std::string note = "the walk stops early at " + range.stop + ", which is named later than the day: ";
        for (std::size_t i = 0; i < range.passedOver.size(); ++i)
            note += (i == 0 ? "" : ", ") + range.passedOver[i];
        note += range.passedOver.size() == 1 ? ", listed after it, is never looked at"
                                             : ", listed after it, are never looked at";
        notes.push_back(note);
    }
    return notes;
}

std::string copyText(const CopyRange& range) {
    return range.copy.empty() ? "its own file" : range.copy.substr(0, range.copy.rfind('\\'));
}

// "date\180601 1918-06-01 to 1918-06-14", as the listing and the chart word a range.
std::string rangeText(const Timeline& timeline, const CopyRange& range) {
    std::string text = copyText(range) + " " + daysOf(timeline, range);
    for (const std::string& note : notesOf(range)) text += " (" + note + ")";
    return text;
}

// A name's ranges as the listing words them: neighbours that get the same
// copy as one range, with the notes of their days ("its own file on every
// day (date\180710\map.dat is a folder, which the host cannot open, from
// 1918-07-10)").
std::string rangesText(const Timeline& timeline, const std::vector<CopyRange>& ranges) {
    std::string text;
    for (std::size_t i = 0, j = 0; i < ranges.size(); i = j) {
        for (j = i + 1; j < ranges.size() && ranges[j].copy == ranges[i].copy;) ++j;
        if (!text.empty()) text += "; ";
        if (j == i + 1) {
            text += rangeText(timeline, ranges[i]);
            continue;
        }
        CopyRange merged = ranges[i];
        merged.last = ranges[j - 1].last;
        text += copyText(merged) + " " + daysOf(timeline, merged);
        for (std::size_t k = i; k < j; ++k)
            for (const std::string& note : notesOf(ranges[k])) text += " (" + note + ", " + daysOf(timeline, ranges[k]) + ")";
    }
    return text;
}

// The span the date directories cover: from the day before the first one
// named as a date to the last one's day; the module's default campaign day
// where none is.
bool directorySpan(std::int32_t& first, std::int32_t& last) {
    bool any = false;
    for (std::uint32_t i = 0; i < dateDirCount; ++i) {
        const std::string name = dateDirs[i] + kDateDirPrefixLength;
        CalendarDate date;
        if (!dateDirectoryNameNote(name).empty() ||
            !readCampaignDate("19" + name.substr(0, 2) + "-" + name.substr(2, 2) + "-" + name.substr(4, 2), date).empty())
            continue;
        const std::int32_t day = dayNumberFromDate(date.month, date.day, date.year);
        first = any ? std::min(first, day - 1) : day - 1;
        last = any ? std::max(last, day) : day;
        any = true;
    }
    return any;
}

bool readDay(const char* option, const std::string& text, std::int32_t& day) {
    CalendarDate date;
    const std::string problem = readCampaignDate(text, date);
    if (!problem.empty()) {
        std::fprintf(stderr, "tamrix dates: %s %s\n", option, problem.c_str());
        return false;
    }
    day = dayNumberFromDate(date.month, date.day, date.year);
    return true;
}

// The log named, or the log FOLDER's last start wrote (Tamrix.log, or
// Tamrix2.log ... where that start could not take it; the VirtualStore's
// where the game wrote it there), as tamrix status picks it: false when a
// log named cannot be read or a log holds a line cut short or malformed.
// PATH stays empty without a log.
bool readLog(const DatesOptions& options, const fs::path& folder, std::string& path, RouteLog& log) {
    std::error_code error;
    path = options.log;
    if (path.empty()) {
        GameFile last;
        StartupReport start;
        std::string problem;
        bool unreadable = false;
        if (!lastStartLog(textOf(folder), last, start, problem, unreadable)) last = findGameFile(textOf(folder), "Tamrix.log");
        const fs::path found = pathOf(last.used());
        if (found.empty() || !fs::is_regular_file(found, error)) return true;
        path = textOf(found);
    }
    Bytes bytes;
    std::string problem;
    if (fs::is_directory(pathOf(path), error)) problem = "it is a folder";
    else if (!fileExists(path)) problem = "there is no such file";
    else readFile(path, bytes, problem);
    if (problem.empty()) problem = readRouteLog(std::string(bytes.begin(), bytes.end()), log);
    if (problem.empty()) return true;
    std::fprintf(stderr, "tamrix dates: the log %s: %s; nothing was read or written\n", path.c_str(), problem.c_str());
    return false;
}

std::size_t terminalWidth = 0;  // 0: lines are not wrapped

// One line of the listing, wrapped to the terminal's width after a "; " or
// ", " or a space, its further lines indented under the text.
void printLine(const std::string& line) {
    const std::size_t indent = 6;
    if (terminalWidth <= indent + 20 || line.size() < terminalWidth) {
        std::printf("%s\n", line.c_str());
        return;
    }
    std::size_t start = 0, width = terminalWidth - 1;
    while (line.size() - start > width) {
        // After a "; " between ranges where one is in the line's second half.
        std::size_t cut = line.rfind("; ", start + width - 1);
        if (cut != std::string::npos && cut > start + width / 2) ++cut;
        else cut = line.rfind(' ', start + width);
        if (cut == std::string::npos || cut <= start) cut = start + width;
        std::printf("%s%s\n", start == 0 ? "" : std::string(indent, ' ').c_str(), line.substr(start, cut - start).c_str());
        start = cut < line.size() && line[cut] == ' ' ? cut + 1 : cut;
        width = terminalWidth - 1 - indent;
    }
    std::printf("%s%s\n", start == 0 ? "" : std::string(indent, ' ').c_str(), line.substr(start).c_str());
}

// Lists are cut to this many lines (and a line's subjects to kSubjectsShown)
// without --all.
constexpr std::size_t kLinesShown = 12;
constexpr std::size_t kSubjectsShown = 4;
bool listEveryFinding = false;

// "a, b and c", or the first few and "and N more" (unless EVERY, which is
// --all's for the lists after the summary; the summary's lines name a few).
std::string listed(const std::vector<std::string>& items, std::size_t shown, bool every = listEveryFinding) {
    const std::size_t count = every ? items.size() : std::min(items.size(), shown);
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    if (count < items.size()) text += " and " + std::to_string(items.size() - count) + " more";
    return text;
}

// Findings of the same text as one line, whose subjects are listed: the
// copies of a whole folder left out for its name, the copies of one name
// the game never asked for.
std::vector<std::pair<std::vector<std::string>, std::string>> grouped(const std::vector<Finding>& findings) {
    std::vector<std::pair<std::vector<std::string>, std::string>> groups;
    std::map<std::string, std::size_t> groupOf;
    for (const Finding& finding : findings) {
        const auto [at, added] = groupOf.try_emplace(finding.text, groups.size());
        if (added) groups.emplace_back(std::vector<std::string>{}, finding.text);
        groups[at->second].first.push_back(finding.subject);
    }
    return groups;
}

int printFindings(const char* heading, const std::vector<Finding>& findings, const char* joint) {
    if (findings.empty()) return 0;
    // "Heading (N):", or with a parenthesis of its own "Heading (N, of ...):".
    const std::string text = heading, count = std::to_string(findings.size());
    const std::size_t open = text.rfind(" (");
    const bool own = open != std::string::npos && text.size() >= 2 && text.substr(text.size() - 2) == "):";
    const std::string counted = own ? text.substr(0, open + 2) + count + ", " + text.substr(open + 2)
                                    : text.substr(0, text.size() - 1) + " (" + count + "):";
    std::printf("\n");
    printLine(counted);
    const auto groups = grouped(findings);
    const std::size_t shown = listEveryFinding ? groups.size() : std::min(groups.size(), kLinesShown);
    for (std::size_t i = 0; i < shown; ++i)
        printLine("  " + listed(groups[i].first, kSubjectsShown) + joint + groups[i].second);
    if (shown < groups.size()) {
        std::size_t more = 0;
        for (std::size_t i = shown; i < groups.size(); ++i) more += groups[i].first.size();
        std::printf("  ... and %zu more (--all lists every one)\n", more);
    }
    return static_cast<int>(findings.size());
}

std::vector<std::string> subjectsOf(const std::vector<Finding>& findings) {
    std::vector<std::string> subjects;
    for (const Finding& finding : findings) subjects.push_back(finding.subject);
    return subjects;
}

// One summary line: the count and the first few.
void summaryLine(const char* what, const std::vector<std::string>& subjects) {
    if (subjects.empty()) return;
    printLine("  " + std::string(what) + ": " + std::to_string(subjects.size()) + " (" + listed(subjects, 3, false) +
              ")");
}

// A field of the CSV file, quoted where it must be.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string csvRow(const std::vector<std::string>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i != 0) row += ',';
        row += csvField(fields[i]);
    }
    return row + "\r\n";
}

}  // namespace

int runTimeline(const DatesOptions& options, const fs::path& folder, const fs::path& dateFolder,
                const fs::path& storeFolder) {
    std::int32_t from = 0, to = 0;
    if (!options.from.empty() && !readDay("--from", options.from, from)) return 2;
    if (!options.to.empty() && !readDay("--to", options.to, to)) return 2;
    if (!options.from.empty() && !options.to.empty() && from > to) {
        std::fprintf(stderr, "tamrix dates: --from %s is later than --to %s\n", options.from.c_str(), options.to.c_str());
        return 2;
    }
    for (const std::string& output : {options.svg, options.csv})
        if (const std::string problem = outputProblem(output); !problem.empty()) {
            std::fprintf(stderr, "tamrix dates: cannot write %s: %s\n", output.c_str(), problem.c_str());
            return 2;
        }
    std::string logPath;
    RouteLog log;
    if (!readLog(options, folder, logPath, log)) return 2;
    const std::vector<std::string> requests = requestsOf(log);

    // Every name of a dated file, of the folder and of the VirtualStore's
    // copy of it (which the game lists and reads as the folder's), and every
    // name the game asked for that has a dated copy (a folder of that name,
    // say).
    TimelineProgressLine progress;
    const std::vector<DateFolderEntry> storeEntries = listDateFolder(storeFolder);
    const std::vector<DateFolderEntry> entries = withStoreEntries(listDateFolder(dateFolder), storeEntries);
    std::vector<std::string> names = datedFileNames(dateFolder, entries, storeFolder, storeEntries);
    for (const std::string& request : requests) {
        const std::string name = routedName(request);
        bool known = name.empty();
        for (const std::string& dated : names) known = known || sameIgnoringCase(dated, name);
        if (!known) names.push_back(name);
    }
    const std::map<std::string, FoundCopy> copies = loadIntoModule(dateFolder, entries, names, storeFolder, &progress);
    std::vector<std::string> dated;
    for (const std::string& name : names)
        for (const DateFolderEntry& entry : entries)
            if (copies.count(std::string(kDateDirPrefix) + entry.name + "\\" + name) != 0) {
                dated.push_back(name);
                break;
            }

    const CampaignDay start = kDefaultCampaignDate;
    const std::int32_t startDay = dayNumberFromDate(start.month, start.day, start.year);
    std::int32_t first = startDay, last = startDay;
    directorySpan(first, last);
    theSpan = Span{options.from.empty() ? first : from, options.to.empty() ? last : to, options.from.empty(),
                   options.to.empty()};
    if (theSpan.first > theSpan.last) {
        std::fprintf(stderr, "tamrix dates: the span %s to %s is empty: the date directories end before --from or begin after --to\n",
                     dayText(theSpan.first).c_str(), dayText(theSpan.last).c_str());
        return 2;
    }
    // The copies' reach is that of every day the date directories cover,
    // whatever part of it is shown.
    const Timeline whole = computeTimeline(entries, dated, copies, std::min(first, theSpan.first),
                                           std::max(last, theSpan.last),
                                           TimelineProgress{TimelineProgressLine::report, &progress});
    progress.clear();
    const Timeline timeline = clippedTo(whole, theSpan.first, theSpan.last);

    std::error_code error;
    const bool dateFolderThere = fs::is_directory(dateFolder, error);
    listEveryFinding = options.all;
    terminalWidth = outputTerminalWidth();
    const std::vector<Finding> unreachable = unreachableCopies(whole, entries);
    const std::vector<Finding> identical = identicalCopies(whole, folder, requests);
    const bool logged = !logPath.empty() && !log.lines.empty();
    std::vector<Finding> neverAsked = logged ? copiesNeverAskedFor(whole, requests, folder) : std::vector<Finding>{};
    // A name the game asked for, mistyped, matters most: those first.
    std::stable_partition(neverAsked.begin(), neverAsked.end(), [](const Finding& finding) {
        return finding.text.find("; nearest it asked for: ") != std::string::npos;
    });
    const std::vector<Finding> several = logged ? namesOfSeveralFolders(whole, requests) : std::vector<Finding>{};
    // A file the game asked for and did not find is missing, not one the
    // campaign could date.
    const std::vector<Finding> missing = logged ? missingGameFiles(log, folder) : std::vector<Finding>{};
    std::vector<std::string> undated = logged ? undatedRequests(whole, requests) : std::vector<std::string>{};
    undated.erase(std::remove_if(undated.begin(), undated.end(),
                                 [&](const std::string& request) {
                                     return std::any_of(missing.begin(), missing.end(), [&](const Finding& finding) {
                                         return sameIgnoringCase(finding.subject, request);
                                     });
                                 }),
                  undated.end());
    // The copies of the VirtualStore, which the game reads in place of the folder's.
    std::vector<Finding> fromStore;
    for (const CopyReach& copy : whole.copies) {
        if (!copy.found.inStore) continue;
        const std::string here = pathAsFound(textOf(dateFolder / pathOf(copy.directory) / pathOf(copy.name)));
        fromStore.push_back(Finding{copy.copy, fs::exists(pathOf(here), error)
                                                   ? "the VirtualStore's copy, in place of the date folder's"
                                                   : "the VirtualStore's copy, which the game folder lacks"});
    }

    // The summary, first: what was read, what changes, each kind of finding.
    std::printf("Summary of %s, %s to %s:\n", textOf(dateFolder).c_str(), dayText(theSpan.first).c_str(),
                dayText(theSpan.last).c_str());
    std::size_t directories = 0;
    // By note: the directories named otherwise than as a date, and those the
    // module leaves out (whose names take no part at all).
    std::map<std::string, std::vector<std::string>> otherwiseNamed, leftOut;
    std::set<std::string> tabled;
    for (std::uint32_t i = 0; i < dateDirCount; ++i) tabled.insert(dateDirs[i] + kDateDirPrefixLength);
    for (const DateFolderEntry& entry : entries) {
        if (!entry.directory) continue;
        ++directories;
        if (tabled.count(entry.name) == 0) {
            leftOut[whyLeftOut(entry.name)].push_back(entry.name);
            continue;
        }
        const std::string note = directoryNameNote(entry.name, entries);
        if (!note.empty()) otherwiseNamed[note].push_back(entry.name);
    }
    std::printf("  date directories: %zu read, %u in the module's table\n", directories,
                static_cast<unsigned>(dateDirCount));
    for (const auto& [note, names] : otherwiseNamed)
        printLine("  named otherwise than as a date: " + listed(names, 3, false) + " (" + note + ")");
    for (const auto& [why, names] : leftOut)
        printLine("  left out of the module's table: " + listed(names, 3, false) + " (" +
                  (names.size() == 1 ? "it " : "each ") + why + ")");
    std::size_t changing = 0;
    for (const NameTimeline& line : timeline.names) {
        std::set<std::string> gets;
        for (const CopyRange& range : line.ranges) gets.insert(range.copy);
        changing += gets.size() > 1 ? 1 : 0;
    }
    std::printf("  files: %zu with a dated copy, %zu of them change over the span\n", timeline.names.size(), changing);
    summaryLine("copies no day reaches", subjectsOf(unreachable));
    summaryLine("copies identical to the one they replace", subjectsOf(identical));
    summaryLine("copies the game reads from Windows' VirtualStore", subjectsOf(fromStore));
    if (!neverAsked.empty()) {
        // Those of a name the game asked for mistyped matter most.
        const std::string nearest = "; nearest it asked for: ";
        std::vector<std::string> mistyped;
        std::size_t ofGameFiles = 0;
        for (const Finding& finding : neverAsked) {
            if (const std::size_t at = finding.text.find(nearest); at != std::string::npos)
                mistyped.push_back(finding.subject + " for " + finding.text.substr(at + nearest.size()));
            const std::string later = kMayAskLater;
            ofGameFiles += finding.text.size() > later.size() &&
                                   finding.text.compare(finding.text.size() - later.size(), later.size(), later) == 0
                               ? 1
                               : 0;
        }
        printLine("  dated copies the game never asked for: " + std::to_string(neverAsked.size()) + ", " +
                  std::to_string(mistyped.size()) + " of them a name it asked for mistyped" +
                  (mistyped.empty() ? std::string() : " (" + listed(mistyped, 3, false) + ")") +
                  (ofGameFiles == 0 ? std::string()
                                    : ", " + std::to_string(ofGameFiles) +
                                          " of them names of the game's own files, which it may ask for another time"));
    }
    summaryLine("dated names that replace files of several folders", subjectsOf(several));
    summaryLine("files the game asked for that are not there", subjectsOf(missing));
    summaryLine("files the game asked for that have no dated copy", undated);
    if (logPath.empty()) std::printf("  no Tamrix.log: the game's requests are not checked\n");
    std::printf("\n");

    printLine("Which copy the host gets from " + textOf(dateFolder) + ", day by day from " + dayText(theSpan.first) +
              " to " + dayText(theSpan.last) + " (the module's own choice; the campaign's default start day is " +
              dayText(startDay) + "):");
    if (!dateFolderThere && !storeFolder.empty())
        std::printf("  no folder %s: the game gets the VirtualStore's alone\n", textOf(dateFolder).c_str());
    else if (!dateFolderThere)
        std::printf("  no folder %s: nothing is routed\n", textOf(dateFolder).c_str());
    else if (timeline.names.empty()) std::printf("  no dated copies: nothing is routed\n");
    int flagged = dateFolderThere ? 0 : 1;
    for (const NameTimeline& line : timeline.names) {
        for (const CopyRange& range : line.ranges) flagged += range.passedOver.empty() ? 0 : 1;
        printLine("  " + line.name + ": " + rangesText(timeline, line.ranges));
    }

    const std::string unreached = "Copies no day reaches (of " + dayText(whole.first) + " to " + dayText(whole.last) + "):";
    flagged += printFindings(unreached.c_str(), unreachable, ": ");
    flagged += printFindings("Copies identical to the one they replace:", identical, ": ");
    if (!fromStore.empty()) {
        flagged += printFindings("Copies the game reads from Windows' VirtualStore:", fromStore, ": ");
        printLine("  They are in " + textOf(storeFolder) + ": move what you want the game to have into " +
                  textOf(dateFolder) + " (an editor run as administrator can), and delete the VirtualStore's " +
                  "date folder.");
    }

    if (logPath.empty()) {
        std::printf("\n");
        printLine("No Tamrix.log in " + textOf(folder) + ": with [System] Log=2 the game logs the files it asks for; "
                  "then, or with --log FILE, this tells which copies it never asks for.");
    } else if (log.lines.empty()) {
        std::printf("\n");
        printLine(logPath + " holds no route: lines (the game logs the files it asks for with [System] Log=2).");
        ++flagged;
    } else {
        std::printf("\n");
        printLine("The game asked for " + std::to_string(requests.size()) + " file" + (requests.size() == 1 ? "" : "s") +
                  " in " + logPath + (log.capped ? " (more went unlogged: the log took no more)" : "") + ".");
        flagged += printFindings("Dated copies the game never asked for:", neverAsked, ": ");
        flagged += printFindings("Dated names that replace files of more than one folder:", several, " ");
        flagged += printFindings("Files the game asked for that are not there:", missing, ": ");
        if (!undated.empty()) {
            std::printf("\n");
            printLine("Files the game asked for that have no dated copy (what the campaign could date):");
            const std::size_t shown = options.all ? undated.size() : std::min(undated.size(), kLinesShown);
            for (std::size_t i = 0; i < shown; ++i) std::printf("  %s\n", undated[i].c_str());
            if (shown < undated.size())
                std::printf("  ... and %zu more (--all lists every one)\n", undated.size() - shown);
        }
    }

    if (!options.csv.empty()) {
        std::string csv = csvRow({"record", "subject", "first", "last", "copy", "text"});
        for (const NameTimeline& line : timeline.names)
            for (const CopyRange& range : line.ranges) {
                const std::string text = rangeText(timeline, range);
                const std::size_t note = text.find(" (");
                csv += csvRow({"range", line.name, dayText(range.first), dayText(range.last),
                               range.copy.empty() ? "its own file" : range.copy,
                               note == std::string::npos ? "" : text.substr(note + 2, text.size() - note - 3)});
            }
        const auto addFindings = [&](const char* kind, const std::vector<Finding>& findings) {
            for (const Finding& finding : findings) csv += csvRow({kind, finding.subject, "", "", "", finding.text});
        };
        addFindings("unreached", unreachable);
        addFindings("identical", identical);
        addFindings("virtualstore", fromStore);
        addFindings("never asked for", neverAsked);
        addFindings("several folders", several);
        addFindings("not there", missing);
        for (const std::string& request : undated) csv += csvRow({"no dated copy", request, "", "", "", ""});
        const std::string problem = writeText(options.csv, csv);
        if (!problem.empty()) {
            std::fprintf(stderr, "tamrix dates: cannot write %s: %s\n", options.csv.c_str(), problem.c_str());
            return 2;
        }
    }
    if (!options.svg.empty()) {
        ChartMarks marks;
        for (const Finding& finding : identical) marks.identical.insert(finding.subject);
        for (const Finding& finding : neverAsked) marks.neverAsked.insert(finding.subject);
        for (const Finding& finding : fromStore) marks.fromStore.insert(finding.subject);
        const std::string problem = writeText(options.svg, timelineSvg(timeline, startDay, rangeText, marks));
        if (!problem.empty()) {
            std::fprintf(stderr, "tamrix dates: cannot write %s: %s\n", options.svg.c_str(), problem.c_str());
            return 2;
        }
    }
    if (flagged == 0) std::printf("\nNothing flagged.\n");
    return flagged == 0 ? 0 : 1;
}
