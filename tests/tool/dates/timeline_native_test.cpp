// The timeline on listings in an order Wine never gives (the tool natively
// and under Wine lists a folder sorted; on Windows a FAT drive lists it in
// the order the directories were made): the walk's early stop shows in the
// ranges and in the copies no day reaches.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dated/calendar.h"
#include "dated/date_directories.h"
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
// after it ("180601:x.dat"); the timeline of NAMES from FIRST to LAST.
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
        const std::string path = std::string(kDateDirPrefix) + file.substr(0, file.find(':')) + "\\" +
                                 file.substr(file.find(':') + 1);
        addStandinFile(path);
        copies[path] = FoundCopy{DatedCopy::File, "", path};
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

}  // namespace
