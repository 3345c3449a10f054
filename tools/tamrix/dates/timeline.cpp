#include "dates/timeline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <unordered_map>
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

namespace {

// The date string of a day as the module forms it; empty where it is not six
// characters long (before 1900 and after 1999), when nothing is routed.
std::string dateStringOf(std::int32_t dayNumber) {
    setDefaultCampaignDay(dayNumber);
    std::int32_t month = 0, day = 0, year = 0;
    currentCampaignDate(&month, &day, &year);
    char dateString[kDateStringSize];
    return formatDateString(dateString, month, day, year) == 6 ? std::string(dateString) : std::string();
}

// The days of FIRST..LAST on which the module's choice can change, in order:
// FIRST, the first day of 1900 and of 2000 (where routing begins and ends),
// and for each entry of the table the first day whose date string its name
// does not compare greater than. Six-digit date strings grow with the day,
// so each entry's comparison turns once, and between two of these days every
// walk stops at the same entry and tests the same entries.
std::vector<std::int32_t> changeDays(std::int32_t first, std::int32_t last) {
    std::set<std::int32_t> days{first};
    const std::int32_t routedFirst = std::max(first, dayNumberFromDate(1, 1, 1900));
    const std::int32_t routedLast = std::min(last, dayNumberFromDate(1, 1, 2000) - 1);
    if (routedFirst <= last) days.insert(routedFirst);
    if (routedLast + 1 <= last && routedLast + 1 >= first) days.insert(routedLast + 1);
    if (routedFirst > routedLast) return {days.begin(), days.end()};
    for (std::uint32_t i = 0; i < dateDirCount; ++i) {
        const char* name = dateDirs[i] + kDateDirPrefixLength;
        // The first routed day whose date string is not less than the name.
        std::int32_t low = routedFirst, high = routedLast + 1;
        while (low < high) {
            const std::int32_t middle = low + (high - low) / 2;
            if (std::strcmp(name, dateStringOf(middle).c_str()) <= 0) high = middle;
            else low = middle + 1;
        }
        if (low <= routedLast) days.insert(low);
    }
    return {days.begin(), days.end()};
}

}  // namespace

Timeline computeTimeline(const std::vector<DateFolderEntry>& entries, const std::vector<std::string>& names,
                         const std::map<std::string, FoundCopy>& copies, std::int32_t first, std::int32_t last,
                         const TimelineProgress& progress) {
    Timeline timeline;
    timeline.first = first;
    timeline.last = last;

    // Every copy in listing order, and where each of the module's entries
    // has one of the name.
    std::unordered_map<std::string, std::size_t> reachOf;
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
    // Of each name, its copies in the module's table: (position, copy), in table order.
    std::vector<std::vector<std::pair<std::uint32_t, std::size_t>>> tabled(names.size());
    for (std::uint32_t i = 0; i < dateDirCount; ++i)
        for (std::size_t n = 0; n < names.size(); ++n) {
            const auto reach = reachOf.find(std::string(dateDirs[i]) + "\\" + names[n]);
            if (reach == reachOf.end()) continue;
            timeline.copies[reach->second].inTable = true;
            tabled[n].emplace_back(i, reach->second);
        }

    // The module's choice on each day the choice can change, standing for
    // every day up to the next such day.
    const std::vector<std::int32_t> days = changeDays(first, last);
    constexpr std::size_t kNoCopy = static_cast<std::size_t>(-1);
    std::vector<std::vector<std::size_t>> routedOn(names.size(), std::vector<std::size_t>(days.size(), kNoCopy));
    std::vector<std::uint32_t> daysWithStopAt(dateDirCount + 1, 0);  // routed days whose walk stops there
    std::vector<std::size_t> lastWithStopAt(dateDirCount + 1, kNoCopy);
    for (const std::string& name : names) timeline.names.push_back(NameTimeline{name, {}});
    for (std::size_t e = 0; e < days.size(); ++e) {
        if (progress.report != nullptr) progress.report(progress.context, e, days.size());
        const std::int32_t dayNumber = days[e];
        const std::int32_t until = e + 1 < days.size() ? days[e + 1] - 1 : last;
        const std::uint32_t length = static_cast<std::uint32_t>(until - dayNumber + 1);
        const std::string dateString = dateStringOf(dayNumber);
        const bool routes = !dateString.empty();
        const std::uint32_t stop = routes ? walkStop(dateString.c_str()) : 0;
        if (routes) {
            daysWithStopAt[stop] += length;
            lastWithStopAt[stop] = e;
        }
        // The entries listed after the stop though named no later than the day.
        std::vector<std::uint32_t> passedOver;
        for (std::uint32_t i = stop; routes && i < dateDirCount; ++i)
            if (std::strcmp(dateDirs[i] + kDateDirPrefixLength, dateString.c_str()) <= 0) passedOver.push_back(i);

        for (std::size_t n = 0; n < names.size(); ++n) {
            NameTimeline& line = timeline.names[n];
            CopyRange today;
            today.first = dayNumber;
            today.last = until;
            char routed[kRoutedPathSize] = "";
            setDefaultCampaignDay(dayNumber);
            if (routedOpenPath(line.name.c_str(), routed)) {
                const std::size_t index = reachOf.at(routed);
                CopyReach& reach = timeline.copies[index];
                routedOn[n][e] = index;
                if (reach.found.kind == DatedCopy::Folder) {
                    today.folder = routed;  // the open of a folder fails, and the host gets its own file
                } else {
                    today.copy = routed;
                    reach.served += length;
                }
            }
            for (const std::uint32_t i : passedOver) {
                const auto at = std::lower_bound(tabled[n].begin(), tabled[n].end(), std::make_pair(i, std::size_t{0}));
                if (at == tabled[n].end() || at->first != i) continue;
                CopyReach& copy = timeline.copies[at->second];
                copy.passedOver += length;
                copy.stoppedBy = dateDirs[stop];
                today.passedOver.push_back(copy.copy);
                today.stop = dateDirs[stop];
            }
            if (!line.ranges.empty() && sameDay(line.ranges.back(), today))
                line.ranges.back().last = until;
            else
                line.ranges.push_back(today);
        }
        clearStandinFileCalls();  // the stand-in logs every test of a copy; none is read here
    }

    // A copy is eligible on the days whose walk stops after its entry; the
    // copy chosen instead is the one of the last such day.
    std::vector<std::uint32_t> eligibleAt(dateDirCount + 1, 0);
    std::vector<std::size_t> lastEligibleAt(dateDirCount + 1, kNoCopy);
    for (std::uint32_t i = dateDirCount; i-- > 0;) {
        eligibleAt[i] = eligibleAt[i + 1] + daysWithStopAt[i + 1];
        const std::size_t later = lastEligibleAt[i + 1], here = lastWithStopAt[i + 1];
        lastEligibleAt[i] = later == kNoCopy ? here : here == kNoCopy ? later : std::max(later, here);
    }
    for (std::size_t n = 0; n < names.size(); ++n)
        for (const auto& [i, index] : tabled[n]) {
            CopyReach& copy = timeline.copies[index];
            copy.eligible = eligibleAt[i];
            const std::size_t e = lastEligibleAt[i];
            if (e != kNoCopy && routedOn[n][e] != index)
                copy.chosenInstead = routedOn[n][e] == kNoCopy ? std::string() : timeline.copies[routedOn[n][e]].copy;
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
