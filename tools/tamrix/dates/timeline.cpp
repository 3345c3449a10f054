#include "dates/timeline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/state.h"
#include "dated/calendar.h"
#include "dated/date_directories.h"
#include "dated/routing_rule.h"
#include "standin/files.h"

namespace {

bool sameDay(const CopyRange& range, const CopyRange& day) {
    return range.copy == day.copy && range.folder == day.folder && range.passedOver == day.passedOver &&
           range.stop == day.stop;
}

}  // namespace

std::string dayText(std::int32_t dayNumber) {
    setDefaultCampaignDay(dayNumber);
    std::int32_t month = 0, day = 0, year = 0;
    currentCampaignDate(&month, &day, &year);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(year), static_cast<int>(month),
                  static_cast<int>(day));
    return text;
}

Timeline computeTimeline(const std::vector<DateFolderEntry>& entries, const std::vector<std::string>& names,
                         const std::map<std::string, FoundCopy>& copies, std::int32_t first, std::int32_t last) {
    Timeline timeline;
    timeline.first = first;
    timeline.last = last;

    // Every copy in listing order, and where each of the module's entries
    // has one of the name.
    std::map<std::string, std::size_t> reachOf;
    for (const DateFolderEntry& entry : entries) {
        if (!entry.directory) continue;
        for (const std::string& name : names) {
            const std::string copy = std::string(kDateDirPrefix) + entry.name + "\\" + name;
            const auto found = copies.find(copy);
            if (found == copies.end() || reachOf.count(copy) != 0) continue;
            reachOf[copy] = timeline.copies.size();
            CopyReach reach;
            reach.copy = copy;
            reach.directory = entry.name;
            reach.name = name;
            reach.found = found->second;
            timeline.copies.push_back(reach);
        }
    }
    // Of each name, its copies in the module's table: (position, copy).
    std::vector<std::vector<std::pair<std::uint32_t, std::size_t>>> tabled(names.size());
    for (std::uint32_t i = 0; i < dateDirCount; ++i)
        for (std::size_t n = 0; n < names.size(); ++n) {
            const auto reach = reachOf.find(std::string(dateDirs[i]) + "\\" + names[n]);
            if (reach == reachOf.end()) continue;
            timeline.copies[reach->second].inTable = true;
            tabled[n].emplace_back(i, reach->second);
        }

    for (const std::string& name : names) timeline.names.push_back(NameTimeline{name, {}});
    for (std::int32_t dayNumber = first; dayNumber <= last; ++dayNumber) {
        setDefaultCampaignDay(dayNumber);
        std::int32_t month = 0, day = 0, year = 0;
        currentCampaignDate(&month, &day, &year);
        char dateString[kDateStringSize];
        formatDateString(dateString, month, day, year);
        const std::uint32_t stop = walkStop(dateString);
        clearStandinFileCalls();  // the stand-in logs every test of a copy; none is read here

        for (std::size_t n = 0; n < names.size(); ++n) {
            NameTimeline& line = timeline.names[n];
            CopyRange today;
            today.first = today.last = dayNumber;
            char routed[kRoutedPathSize] = "";
            if (routedOpenPath(line.name.c_str(), routed)) {
                CopyReach& reach = timeline.copies[reachOf.at(routed)];
                if (reach.found.kind == DatedCopy::Folder) {
                    today.folder = routed;  // the open of a folder fails, and the host gets its own file
                } else {
                    today.copy = routed;
                    ++reach.served;
                }
            }
            for (const auto& [i, index] : tabled[n]) {
                CopyReach& copy = timeline.copies[index];
                if (i < stop) {
                    ++copy.eligible;
                    if (copy.copy != routed) copy.chosenInstead = routed;
                } else if (std::strcmp(dateDirs[i] + kDateDirPrefixLength, dateString) <= 0) {
                    ++copy.passedOver;
                    copy.stoppedBy = dateDirs[stop];
                    today.passedOver.push_back(copy.copy);
                    today.stop = dateDirs[stop];
                }
            }
            if (!line.ranges.empty() && line.ranges.back().last + 1 == dayNumber && sameDay(line.ranges.back(), today))
                line.ranges.back().last = dayNumber;
            else
                line.ranges.push_back(today);
        }
    }
    return timeline;
}

Timeline clippedTo(const Timeline& timeline, std::int32_t first, std::int32_t last) {
    Timeline clipped = timeline;
    clipped.first = first;
    clipped.last = last;
    for (NameTimeline& line : clipped.names) {
        std::vector<CopyRange> kept;
        for (CopyRange range : line.ranges) {
            if (range.last < first || range.first > last) continue;
            range.first = std::max(range.first, first);
            range.last = std::min(range.last, last);
            kept.push_back(range);
        }
        line.ranges = kept;
    }
    return clipped;
}
