#include "dates/timeline.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/state.h"
#include "dated/calendar.h"
#include "dated/date_directories.h"
#include "dated/routing_rule.h"
#include "standin/files.h"
#include "standin/folders.h"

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

namespace {

// Looked up by the module's text of a path, with no string made of it.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using CopyIndex = std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>>;

constexpr std::size_t kNoCopy = static_cast<std::size_t>(-1);

// What a name gets on a day, as indices: a new range starts where it differs
// from the day before. The copies passed over are told with the stop only.
struct DayChoice {
    std::size_t routed = kNoCopy;  // the copy the walk chose (a file or a folder)
    std::vector<std::size_t> passedOver;
    std::uint32_t stop = 0;
    bool operator==(const DayChoice& other) const {
        return routed == other.routed && passedOver == other.passedOver &&
               (passedOver.empty() || stop == other.stop);
    }
};

// The stand-in's table is not written while the module chooses day after day.
struct HeldTable {
    HeldTable() { holdStandinTable(); }
    ~HeldTable() { releaseStandinTable(); }
    HeldTable(const HeldTable&) = delete;
    HeldTable& operator=(const HeldTable&) = delete;
};

}  // namespace

Timeline computeTimeline(const std::vector<DateFolderEntry>& entries, const std::vector<std::string>& names,
                         const std::map<std::string, FoundCopy>& copies, std::int32_t first, std::int32_t last,
                         const TimelineProgress& progress) {
    Timeline timeline;
    timeline.first = first;
    timeline.last = last;

    // Every copy in listing order, and of each directory, its copies:
    // (name, copy).
    CopyIndex reachOf;
    reachOf.reserve(copies.size());
    std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> copiesIn;
    for (const DateFolderEntry& entry : entries) {
        if (!entry.directory) continue;
        const std::string directory = std::string(kDateDirPrefix) + entry.name + "\\";
        for (std::size_t n = 0; n < names.size(); ++n) {
            std::string copy = directory + names[n];
            const auto found = copies.find(copy);
            if (found == copies.end() || reachOf.count(copy) != 0) continue;
            reachOf.emplace(copy, timeline.copies.size());
            copiesIn[entry.name].emplace_back(n, timeline.copies.size());
            CopyReach reach;
            reach.directory = entry.name;
            reach.name = names[n];
            reach.found = found->second;
            reach.copy = std::move(copy);
            timeline.copies.push_back(std::move(reach));
        }
    }
    // Of each name, its copies in the module's table: (position, copy), in table order.
    std::vector<std::vector<std::pair<std::uint32_t, std::size_t>>> tabled(names.size());
    for (std::uint32_t i = 0; i < dateDirCount; ++i) {
        if (std::strncmp(dateDirs[i], kDateDirPrefix, kDateDirPrefixLength) != 0) continue;
        const auto in = copiesIn.find(dateDirs[i] + kDateDirPrefixLength);
        if (in == copiesIn.end()) continue;
        for (const auto& [n, index] : in->second) {
            timeline.copies[index].inTable = true;
            tabled[n].emplace_back(i, index);
        }
    }

    // The module's choice on each day the choice can change, standing for
    // every day up to the next such day.
    const std::vector<std::int32_t> days = changeDays(first, last);
    std::vector<std::vector<std::size_t>> routedOn(names.size(), std::vector<std::size_t>(days.size(), kNoCopy));
    std::vector<std::uint32_t> daysWithStopAt(dateDirCount + 1, 0);  // routed days whose walk stops there
    std::vector<std::size_t> lastWithStopAt(dateDirCount + 1, kNoCopy);
    std::vector<DayChoice> choiceOf(names.size());  // the choice of each name's last range
    for (const std::string& name : names) timeline.names.push_back(NameTimeline{name, {}});
    const HeldTable held;
    DayChoice today;
    std::vector<std::uint32_t> passedOver;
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
        passedOver.clear();
        for (std::uint32_t i = stop; routes && i < dateDirCount; ++i)
            if (std::strcmp(dateDirs[i] + kDateDirPrefixLength, dateString.c_str()) <= 0) passedOver.push_back(i);

        setDefaultCampaignDay(dayNumber);
        for (std::size_t n = 0; n < names.size(); ++n) {
            NameTimeline& line = timeline.names[n];
            today.routed = kNoCopy;
            today.passedOver.clear();
            today.stop = stop;
            char routed[kRoutedPathSize];
            routed[0] = '\0';
            if (routedOpenPath(line.name.c_str(), routed)) {
                const auto found = reachOf.find(std::string_view(routed));
                if (found == reachOf.end()) {
                    std::fprintf(stderr, "tamrix: the module chose %s, which is no copy it was given\n", routed);
                    std::abort();
                }
                today.routed = found->second;
                CopyReach& reach = timeline.copies[today.routed];
                routedOn[n][e] = today.routed;
                if (reach.found.kind != DatedCopy::Folder) reach.served += length;
            }
            for (const std::uint32_t i : passedOver) {
                const auto at = std::lower_bound(tabled[n].begin(), tabled[n].end(), std::make_pair(i, std::size_t{0}));
                if (at == tabled[n].end() || at->first != i) continue;
                CopyReach& copy = timeline.copies[at->second];
                copy.passedOver += length;
                if (copy.stoppedBy != dateDirs[stop]) copy.stoppedBy = dateDirs[stop];
                today.passedOver.push_back(at->second);
            }
            if (!line.ranges.empty() && today == choiceOf[n]) {
                line.ranges.back().last = until;
                continue;
            }
            choiceOf[n] = today;
            CopyRange range;
            range.first = dayNumber;
            range.last = until;
            if (today.routed != kNoCopy) {
                const CopyReach& reach = timeline.copies[today.routed];
                // The open of a folder fails, and the host gets its own file.
                (reach.found.kind == DatedCopy::Folder ? range.folder : range.copy) = reach.copy;
            }
            for (const std::size_t index : today.passedOver) range.passedOver.push_back(timeline.copies[index].copy);
            if (!today.passedOver.empty()) range.stop = dateDirs[stop];
            line.ranges.push_back(std::move(range));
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
