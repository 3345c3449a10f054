// The stand-in's answer to whether the index applies: the table must read as
// when the watcher started, every byte of each entry up to its NUL, whatever
// lies in an entry's room after it. Entries of every length up to the
// room's end, changed one byte at a time; and the table held by a caller
// that writes none of it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/state.h"
#include "platform/folders.h"
#include "standin/folders.h"

namespace {

void nothing() {}
void nothingAt(std::uint32_t, const char*) {}
void nothingLost(std::uint32_t) {}
constexpr FolderWatchEvents kIgnored{nothing, nothingAt, nothingLost, nothing, nothing};

TEST(StandinIndexApplies, AnyByteOfAnEntryChangedUpToItsEndAndOnlyThoseStopsIt) {
    std::mt19937 random(7);
    const auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    for (int table = 0; table < 40; ++table) {
        clearStandinFolders();
        dateDirCount = 1 + below(12);
        for (std::uint32_t i = 0; i < dateDirCount; ++i) {
            const std::uint32_t length = table == 0 ? kDateDirEntrySize - 1 - i : below(kDateDirEntrySize);
            for (std::uint32_t at = 0; at < kDateDirEntrySize; ++at)
                dateDirs[i][at] = static_cast<char>('a' + below(26));
            dateDirs[i][length] = '\0';
        }
        platformWatchFolders("date", dateDirs, dateDirCount, &kIgnored);
        ASSERT_TRUE(platformIndexApplies());
        for (int change = 0; change < 60; ++change) {
            const std::uint32_t entry = below(dateDirCount);
            const std::size_t length = std::strlen(dateDirs[entry]);
            const std::uint32_t at = below(kDateDirEntrySize);
            const char was = dateDirs[entry][at];
            dateDirs[entry][at] = at == length ? 'x' : was == '\0' ? 'y' : '\0';
            SCOPED_TRACE("table " + std::to_string(table) + ", entry " + std::to_string(entry) + " of length " +
                         std::to_string(length) + ", byte " + std::to_string(at));
            EXPECT_EQ(platformIndexApplies(), at > length);
            dateDirs[entry][at] = was;
            EXPECT_TRUE(platformIndexApplies());
        }
    }
    clearStandinFolders();
    dateDirCount = 0;
}

// Held, the table is read once for the answer, which a start or stop of the
// watcher or a move of the current directory still changes; released, every
// call reads it again.
TEST(StandinIndexApplies, HeldTheTableIsReadOnceAndTheWatchersStateStillCounts) {
    clearStandinFolders();
    dateDirCount = 2;
    std::strcpy(dateDirs[0], "date\\180601");
    std::strcpy(dateDirs[1], "date\\180701");
    holdStandinTable();
    EXPECT_FALSE(platformIndexApplies());  // no watcher yet
    platformWatchFolders("date", dateDirs, dateDirCount, &kIgnored);
    EXPECT_TRUE(platformIndexApplies());
    dateDirs[1][5] = '2';  // written though held: the answer found stands
    EXPECT_TRUE(platformIndexApplies());
    dateDirs[1][5] = '1';
    moveStandinCurrentDirectory(true);
    EXPECT_FALSE(platformIndexApplies());
    moveStandinCurrentDirectory(false);
    EXPECT_TRUE(platformIndexApplies());
    platformStopFolderWatcher();
    EXPECT_FALSE(platformIndexApplies());
    platformWatchFolders("date", dateDirs, dateDirCount, &kIgnored);
    EXPECT_TRUE(platformIndexApplies());
    releaseStandinTable();
    dateDirs[1][5] = '2';
    EXPECT_FALSE(platformIndexApplies());
    dateDirs[1][5] = '1';
    EXPECT_TRUE(platformIndexApplies());
    clearStandinFolders();
    dateDirCount = 0;
}

}  // namespace
