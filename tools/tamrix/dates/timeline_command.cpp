#include "dates/timeline_command.h"

#include <algorithm>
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
#include "game/files.h"
#include "game/utf8_paths.h"
#include "output_file.h"
#include "windows_names.h"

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

// "date\180601 1918-06-01 to 1918-06-14", as the listing and the chart word a range.
std::string rangeText(const Timeline& timeline, const CopyRange& range) {
    std::string text = range.copy.empty() ? "its own file" : range.copy.substr(0, range.copy.rfind('\\'));
    text.append(" ").append(daysOf(timeline, range));
    if (!range.folder.empty()) text += " (" + range.folder + " is a folder, which the host cannot open)";
    if (!range.passedOver.empty()) {
        text += " (the walk stops early at " + range.stop + ", which is named later than the day: ";
        for (std::size_t i = 0; i < range.passedOver.size(); ++i)
            text += (i == 0 ? "" : ", ") + range.passedOver[i];
        text += range.passedOver.size() == 1 ? ", listed after it, is never looked at)"
                                             : ", listed after it, are never looked at)";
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

// The log named, or FOLDER's Tamrix.log: false when a log named cannot be
// read or a log holds a line cut short or malformed. PATH stays empty
// without a log.
bool readLog(const DatesOptions& options, const fs::path& folder, std::string& path, RouteLog& log) {
    std::error_code error;
    path = options.log;
    if (path.empty()) {
        const fs::path found = findIgnoringCase(folder, "Tamrix.log");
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

int printFindings(const char* heading, const std::vector<Finding>& findings, const char* joint) {
    if (findings.empty()) return 0;
    std::printf("\n%s\n", heading);
    for (const Finding& finding : findings) std::printf("  %s%s%s\n", finding.subject.c_str(), joint, finding.text.c_str());
    return static_cast<int>(findings.size());
}

}  // namespace

int runTimeline(const DatesOptions& options, const fs::path& folder, const fs::path& dateFolder) {
    std::int32_t from = 0, to = 0;
    if (!options.from.empty() && !readDay("--from", options.from, from)) return 2;
    if (!options.to.empty() && !readDay("--to", options.to, to)) return 2;
    if (!options.from.empty() && !options.to.empty() && from > to) {
        std::fprintf(stderr, "tamrix dates: --from %s is later than --to %s\n", options.from.c_str(), options.to.c_str());
        return 2;
    }
    if (const std::string problem = outputProblem(options.svg); !problem.empty()) {
        std::fprintf(stderr, "tamrix dates: cannot write %s: %s\n", options.svg.c_str(), problem.c_str());
        return 2;
    }
    std::string logPath;
    RouteLog log;
    if (!readLog(options, folder, logPath, log)) return 2;
    const std::vector<std::string> requests = requestsOf(log);

    // Every name of a dated file, and every name the game asked for that
    // has a dated copy (a folder of that name, say).
    TimelineProgressLine progress;
    const std::vector<DateFolderEntry> entries = listDateFolder(dateFolder);
    std::vector<std::string> names = datedFileNames(dateFolder, entries);
    for (const std::string& request : requests) {
        const std::string name = routedName(request);
        bool known = name.empty();
        for (const std::string& dated : names) known = known || sameIgnoringCase(dated, name);
        if (!known) names.push_back(name);
    }
    const std::map<std::string, FoundCopy> copies = loadIntoModule(dateFolder, entries, names, &progress);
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
    std::printf("Which copy the host gets from %s, day by day from %s to %s (the module's own choice; the "
                "campaign's default start day is %s):\n",
                textOf(dateFolder).c_str(), dayText(theSpan.first).c_str(), dayText(theSpan.last).c_str(),
                dayText(startDay).c_str());
    if (!fs::is_directory(dateFolder, error)) std::printf("  no folder %s: nothing is routed\n", textOf(dateFolder).c_str());
    else if (timeline.names.empty()) std::printf("  no dated copies: nothing is routed\n");
    int flagged = fs::is_directory(dateFolder, error) ? 0 : 1;
    for (const NameTimeline& line : timeline.names) {
        std::string text;
        for (const CopyRange& range : line.ranges) {
            text += (text.empty() ? "" : "; ") + rangeText(timeline, range);
            flagged += range.passedOver.empty() ? 0 : 1;
        }
        std::printf("  %s: %s\n", line.name.c_str(), text.c_str());
    }

    const std::string unreached = "Copies no day reaches (of " + dayText(whole.first) + " to " + dayText(whole.last) + "):";
    flagged += printFindings(unreached.c_str(), unreachableCopies(whole), ": ");
    flagged += printFindings("Copies identical to the one they replace:", identicalCopies(whole, folder, requests), ": ");

    if (logPath.empty()) {
        std::printf("\nNo Tamrix.log in %s: with [System] Log=2 the game logs the files it asks for; then, or with "
                    "--log FILE, this tells which copies it never asks for.\n",
                    textOf(folder).c_str());
    } else if (log.lines.empty()) {
        std::printf("\n%s holds no route: lines (the game logs the files it asks for with [System] Log=2).\n",
                    logPath.c_str());
        ++flagged;
    } else {
        std::printf("\nThe game asked for %zu file%s in %s%s.\n", requests.size(), requests.size() == 1 ? "" : "s",
                    logPath.c_str(),
                    log.capped ? " (more went unlogged: the log took no more)" : "");
        flagged += printFindings("Dated copies the game never asked for:", copiesNeverAskedFor(whole, requests), ": ");
        flagged += printFindings("Dated names that replace files of more than one folder:",
                                 namesOfSeveralFolders(whole, requests), " ");
        const std::vector<std::string> undated = undatedRequests(whole, requests);
        if (!undated.empty()) {
            std::printf("\nFiles the game asked for that have no dated copy (what the campaign could date):\n");
            for (const std::string& request : undated) std::printf("  %s\n", request.c_str());
        }
    }

    if (!options.svg.empty()) {
        const std::string problem = writeText(options.svg, timelineSvg(timeline, startDay, rangeText));
        if (!problem.empty()) {
            std::fprintf(stderr, "tamrix dates: cannot write %s: %s\n", options.svg.c_str(), problem.c_str());
            return 2;
        }
    }
    if (flagged == 0) std::printf("\nNothing flagged.\n");
    return flagged == 0 ? 0 : 1;
}
