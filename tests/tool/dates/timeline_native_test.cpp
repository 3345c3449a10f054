// The timeline on listings in an order Wine never gives (the tool natively
// and under Wine lists a folder sorted; on Windows a FAT drive lists it in
// the order the directories were made): the walk's early stop shows in the
// ranges and in the copies no day reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dated/calendar.h"
#include "dated/date_directories.h"
#include "dated/routing_rule.h"
#include "dates/timeline.h"
#include "dates/timeline_checks.h"
#include "standin/files.h"
#include "standin/folders.h"
#include "support/host_space.h"

namespace {

std::int32_t day(std::uint32_t year, std::uint32_t month, std::uint32_t dayOfMonth) {
    return dayNumberFromDate(month, dayOfMonth, year);
}

// The directories listed in the order given, each holding the files named
// after it ("180601:x.dat"; "180601:x.dat/" a folder of that name); the
// timeline of NAMES from FIRST to LAST.
Timeline timelineOf(const std::vector<std::string>& listing, const std::vector<std::string>& files,
                    const std::vector<std::string>& names, std::int32_t first, std::int32_t last) {
    resetHostSpace();
    clearStandinFiles();
    clearStandinFolders();
    std::vector<DateFolderEntry> entries;
    for (const std::string& name : listing) {
        addListedEntry(name, kDirectoryAttribute);
        entries.push_back(DateFolderEntry{name, true});
    }
    std::map<std::string, FoundCopy> copies;
    for (const std::string& file : files) {
        const bool folder = file.back() == '/';
        const std::string path = std::string(kDateDirPrefix) + file.substr(0, file.find(':')) + "\\" +
                                 file.substr(file.find(':') + 1, file.size() - file.find(':') - (folder ? 2 : 1));
        addStandinFile(path);
        copies[path] = FoundCopy{folder ? DatedCopy::Folder : DatedCopy::File, "", path};
    }
    scanDateDirectories();
    return computeTimeline(entries, names, copies, first, last);
}

// "FIRST..LAST COPY" per range, the copies the walk passes over after "<-".
std::vector<std::string> rangesOf(const NameTimeline& line) {
    std::vector<std::string> texts;
    for (const CopyRange& range : line.ranges) {
        std::string text = dayText(range.first) + ".." + dayText(range.last) + " " +
                           (range.copy.empty() ? "own" : range.copy);
        if (!range.passedOver.empty()) text += " stop " + range.stop + " <-";
        for (const std::string& copy : range.passedOver) text += " " + copy;
        texts.push_back(text);
    }
    return texts;
}

TEST(TimelineOrder, AnEntryListedFirstAndNamedLaterStopsTheWalkBeforeTheCopiesAfterIt) {
    // 180801 was made first: until its day it stops every walk, so the copy
    // of June is never looked at; from then on the copy of June, listed
    // last, is chosen, and the August one never serves.
    const Timeline timeline = timelineOf({"180801", "180601"}, {"180801:x.dat", "180601:x.dat"}, {"x.dat"},
                                         day(1918, 5, 31), day(1918, 8, 2));
    ASSERT_EQ(timeline.names.size(), 1u);
    EXPECT_EQ(rangesOf(timeline.names[0]),
              (std::vector<std::string>{"1918-05-31..1918-05-31 own",
                                        "1918-06-01..1918-07-31 own stop date\\180801 <- date\\180601\\x.dat",
                                        "1918-08-01..1918-08-02 date\\180601\\x.dat"}));
    const std::vector<Finding> unreachable = unreachableCopies(timeline);
    ASSERT_EQ(unreachable.size(), 1u);
    EXPECT_EQ(unreachable[0].subject, "date\\180801\\x.dat");
    EXPECT_EQ(unreachable[0].text, "date\\180601\\x.dat, listed after it, is chosen on every day it could serve");
}

TEST(TimelineOrder, ACopyOnlyEverPassedOverIsNamedWithTheEntryThatStopsTheWalk) {
    // "a" compares later than every date string; listed first, it stops the
    // walk on every day, and neither copy after it serves.
    const Timeline timeline = timelineOf({"a", "180601", "180615"}, {"180601:x.dat", "180615:y.dat"},
                                         {"x.dat", "y.dat"}, day(1918, 6, 1), day(1918, 6, 30));
    EXPECT_EQ(rangesOf(timeline.names[0]),
              (std::vector<std::string>{"1918-06-01..1918-06-30 own stop date\\a <- date\\180601\\x.dat"}));
    EXPECT_EQ(rangesOf(timeline.names[1]),
              (std::vector<std::string>{"1918-06-01..1918-06-14 own",
                                        "1918-06-15..1918-06-30 own stop date\\a <- date\\180615\\y.dat"}));
    const std::vector<Finding> unreachable = unreachableCopies(timeline);
    ASSERT_EQ(unreachable.size(), 2u);
    for (const Finding& finding : unreachable)
        EXPECT_EQ(finding.text, "the walk stops early: date\\a, listed before it, is named later than the day (the "
                                "listing order)")
            << finding.subject;
}

TEST(TimelineOrder, ACopyPassedOverUntilALaterFolderCountsIsNamedForTheDaysItServes) {
    // 180801, made first, stops every walk until its day; from then the copy
    // of June, listed after it, serves until 180901 takes over.
    const Timeline timeline = timelineOf({"180801", "180601", "180901"},
                                         {"180801:x.dat", "180601:x.dat", "180901:x.dat"}, {"x.dat"},
                                         day(1918, 5, 31), day(1918, 9, 2));
    EXPECT_EQ(rangesOf(timeline.names[0]),
              (std::vector<std::string>{"1918-05-31..1918-05-31 own",
                                        "1918-06-01..1918-07-31 own stop date\\180801 <- date\\180601\\x.dat",
                                        "1918-08-01..1918-08-31 date\\180601\\x.dat",
                                        "1918-09-01..1918-09-02 date\\180901\\x.dat"}));
    const std::vector<Finding> unreachable = unreachableCopies(timeline);
    ASSERT_EQ(unreachable.size(), 1u);
    EXPECT_EQ(unreachable[0].subject, "date\\180801\\x.dat");
    EXPECT_EQ(unreachable[0].text, "date\\180901\\x.dat, listed after it, is chosen on every day it could serve");
}

// The timeline's ranges and each copy's days against the module's choice run
// on every day, on tables drawn at random: directories named as dates, as no
// date and out of order, names held by some, a name that is a folder, spans
// across the end of routing in 2000.
// What the game lists: without a VirtualStore the folder's own order (a FAT
// drive's, here); with one, one entry of each name in name order, those of
// the store alone marked.
TEST(TimelineOrder, TheFoldersOwnOrderIsKeptUnlessAVirtualStoreIsListedWithIt) {
    const std::vector<DateFolderEntry> fat{{"180701", true}, {"180601", true}, {"notes.txt", false}};
    const auto namesOf = [](const std::vector<DateFolderEntry>& entries) {
        std::vector<std::string> names;
        for (const DateFolderEntry& entry : entries) names.push_back(entry.name + (entry.storeOnly ? " (store)" : ""));
        return names;
    };
    EXPECT_EQ(namesOf(withStoreEntries(fat, {})), (std::vector<std::string>{"180701", "180601", "notes.txt"}));
    EXPECT_EQ(namesOf(withStoreEntries(fat, {{"180615", true}, {"180601", true}})),
              (std::vector<std::string>{"180601", "180615 (store)", "180701", "notes.txt"}));
}

TEST(TimelineDays, EveryDayOfARandomTableGetsWhatTheModuleChoosesThatDay) {
    const std::vector<std::string> odd = {"1805", "180520x", "old", "18O601", "180615", "991230", "000101"};
    const std::vector<std::string> names = {"a.dat", "b.dat", "c.dat"};
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        std::mt19937 random(seed);
        const auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
        const bool late = seed % 5 == 0;  // across 1999-12-31
        const std::int32_t first = late ? day(1999, 12, 1) : day(1918, 5, 1);
        const std::int32_t last = first + 40 + static_cast<std::int32_t>(below(60));
        std::vector<std::string> listing;
        for (std::uint32_t count = 2 + below(7); listing.size() < count;) {
            std::string name = odd[below(static_cast<std::uint32_t>(odd.size()))];
            if (below(2) == 0) name = dayText(first + static_cast<std::int32_t>(below(100))).substr(2);
            name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
            if (std::find(listing.begin(), listing.end(), name) == listing.end()) listing.push_back(name);
        }
        std::vector<std::string> files;
        for (const std::string& directory : listing)
            for (const std::string& name : names)
                if (below(3) != 0) files.push_back(directory + ":" + name + (below(12) == 0 ? "/" : ""));
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Timeline timeline = timelineOf(listing, files, names, first, last);

        std::map<std::string, CopyReach> counted;  // each copy's days, counted day by day
        std::map<std::string, DatedCopy::Kind> kinds;
        for (const CopyReach& copy : timeline.copies) {
            counted[copy.copy].copy = copy.copy;
            kinds[copy.copy] = copy.found.kind;
        }
        for (std::int32_t d = first; d <= last; ++d) {
            setDefaultCampaignDay(d);
            std::int32_t month = 0, dayOfMonth = 0, year = 0;
            currentCampaignDate(&month, &dayOfMonth, &year);
            char date[kDateStringSize];
            const bool routes = formatDateString(date, month, dayOfMonth, year) == 6;
            const std::uint32_t stop = routes ? walkStop(date) : 0;
            for (const NameTimeline& line : timeline.names) {
                char routed[kRoutedPathSize] = "";
                const bool chosen = routedOpenPath(line.name.c_str(), routed);
                std::vector<std::string> passedOver;
                for (std::uint32_t i = stop; routes && i < dateDirCount; ++i) {
                    const std::string copy = std::string(dateDirs[i]) + "\\" + line.name;
                    if (std::strcmp(dateDirs[i] + kDateDirPrefixLength, date) <= 0 && counted.count(copy) != 0) {
                        passedOver.push_back(copy);
                        ++counted[copy].passedOver;
                    }
                }
                for (std::uint32_t i = 0; i < stop; ++i) {
                    const auto copy = counted.find(std::string(dateDirs[i]) + "\\" + line.name);
                    if (copy != counted.end()) ++copy->second.eligible;
                }
                const bool folder = chosen && kinds.at(routed) == DatedCopy::Folder;
                if (chosen && !folder) ++counted[routed].served;
                const CopyRange* range = nullptr;
                for (const CopyRange& r : line.ranges)
                    if (r.first <= d && d <= r.last) range = &r;
                ASSERT_NE(range, nullptr) << line.name << " on " << dayText(d);
                EXPECT_EQ(range->copy, chosen && !folder ? routed : "") << line.name << " on " << dayText(d);
                EXPECT_EQ(range->folder, folder ? routed : "") << line.name << " on " << dayText(d);
                EXPECT_EQ(range->passedOver, passedOver) << line.name << " on " << dayText(d);
                // The entry the range names as the walk's stop stops it on each of its days.
                EXPECT_EQ(range->stop, passedOver.empty() ? std::string() : std::string(dateDirs[stop]))
                    << line.name << " on " << dayText(d);
            }
        }
        for (const CopyReach& copy : timeline.copies) {
            EXPECT_EQ(copy.served, counted[copy.copy].served) << copy.copy;
            EXPECT_EQ(copy.eligible, counted[copy.copy].eligible) << copy.copy;
            EXPECT_EQ(copy.passedOver, counted[copy.copy].passedOver) << copy.copy;
        }
        for (const NameTimeline& line : timeline.names)
            for (std::size_t r = 1; r < line.ranges.size(); ++r)
                EXPECT_EQ(line.ranges[r].first, line.ranges[r - 1].last + 1) << line.name;
    }
}

}  // namespace
