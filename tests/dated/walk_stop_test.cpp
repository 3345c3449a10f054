// The walk's stop remembered across routed calls, at a full table: 1024
// directories that all lie before the campaign date stop the walk at the
// table's end, 1024, the largest stop there is. Routed on consecutive
// dates (each date string one above the last), every day must take the
// copy in the last directory. Natively over the stand-ins, under Wine over
// real directories with the watcher running.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/state.h"
#include "dated/calendar.h"
#include "dated/date_directories.h"
#include "dated/routing_rule.h"
#include "host/addresses.h"
#include "platform/folders.h"
#include "support/host_space.h"

#if defined(_WIN32)
#include "win32/dated_tree.h"
#else
#include "standin/files.h"
#include "standin/folders.h"
#endif

namespace {

std::string routed(const char* request) {
    char path[kRoutedPathSize];
    return routedOpenPath(request, path) ? std::string(path) : std::string("(none)");
}

TEST(RememberedWalkStop, AFullTableBeforeTheDateRoutesOnEveryOneOfConsecutiveDates) {
    resetHostSpace();
#if defined(_WIN32)
    ScratchDirectory scratch("walk-stop");
    ASSERT_TRUE(scratch.entered());
#else
    clearStandinFiles();
    clearStandinFolders();
#endif
    for (std::uint32_t i = 0; i < kDateDirCapacity; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "1%05u", i);  // 100000 up: all before 180701
#if defined(_WIN32)
        makeDirectories(std::string("date\\") + name);
#else
        addListedEntry(name, kDirectoryAttribute);
#endif
    }
    scanDateDirectories();
    ASSERT_EQ(dateDirCount, kDateDirCapacity);
    const std::string newest = std::string(dateDirs[kDateDirCapacity - 1]) + "\\x.dat";
#if defined(_WIN32)
    ASSERT_TRUE(writeMarkedFile(newest, "newest"));
#else
    addStandinFile(newest);
#endif

    // The first routed call starts the watcher; the stop is remembered only
    // once the index applies.
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, dayNumberFromDate(7, 1, 1918));
    EXPECT_EQ(routed("data\\x.dat"), newest);
    for (int wait = 0; !platformIndexApplies() && wait < 1000; ++wait) {
#if defined(_WIN32)
        Sleep(10);
#endif
    }
    ASSERT_TRUE(platformIndexApplies());

    for (std::uint32_t day = 1; day <= 31; ++day) {
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, dayNumberFromDate(7, day, 1918));
        EXPECT_EQ(routed("data\\x.dat"), newest) << "on 1918-07-" << day;
        EXPECT_EQ(routed("x.dat"), newest) << "again on 1918-07-" << day;
    }
}

}  // namespace
