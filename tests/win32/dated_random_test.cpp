// The real DLL's choice of dated copy against the forward walk, under Wine
// with real directories: random directory names (dates and others, some
// with bytes above 0x7F), random placements of three files, then thousands
// of opens through the host's slot at random campaign dates, each reading
// back which file it got.
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dated/forward_walk.h"
#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"

namespace {

// One below the Julian Day Number of a Gregorian date.
std::int32_t dayNumberOf(int month, int day, int year) {
    const int a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045 - 1;
}

// The module's table: "date\" and each listed directory's name.
std::vector<std::string> listedTable() {
    std::vector<std::string> table;
    for (const std::string& name : listedDateDirectories()) table.push_back("date\\" + name);
    return table;
}

TEST(DatedFilesAtRandom, EveryOpenGetsTheFileTheForwardWalkChooses) {
    ScratchDirectory scratch("dated-random");
    ASSERT_TRUE(scratch.entered());
    std::mt19937 random(1918);
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };

    const char* odd[] = {"1807", "180701a", "old", "18070", "1807011", "17", "\xE9t\xE9", "18\xE9", "~x"};
    for (const char* name : odd) makeDirectories(std::string("date\\") + name);
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02u%02u%02u", 15 + below(4), 1 + below(12), 1 + below(28));
        makeDirectories(std::string("date\\") + name);
    }
    // Names as the listing gives them back, in its order: the module's table.
    const std::vector<std::string> table = listedTable();
    ASSERT_GE(table.size(), 20u);

    const std::vector<std::string> names = {"x.dat", "a.txt", "b"};
    std::set<std::string> readable;
    for (const std::string& entry : table)
        for (const std::string& name : names)
            if (below(3) == 0 && readable.insert(entry + "\\" + name).second)
                ASSERT_TRUE(writeMarkedFile(entry + "\\" + name, entry + "\\" + name));
    for (const std::string& name : names) ASSERT_TRUE(writeMarkedFile("data\\" + name, "plain " + name));

    TamrixLoad dll;
    prepareStandInHost();
    fillHostImportSlots();
    ASSERT_TRUE(writeTamrixIni(""));
    dll.module = loadTamrix();
    writeTamrixIni("");
    ASSERT_NE(dll.module, nullptr);

    const std::vector<std::string> prefixes = {"data\\", "", "q\\r\\"};
    int routed = 0, mismatches = 0;
    constexpr int kCases = 5000;
    for (int n = 0; n < kCases; ++n) {
        const int year = below(10) == 0 ? 1899 + static_cast<int>(below(103)) : 1915 + static_cast<int>(below(4));
        const int month = 1 + static_cast<int>(below(12)), day = 1 + static_cast<int>(below(28));
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, dayNumberOf(month, day, year));
        const std::string prefix = prefixes[below(3)];
        const std::string name = names[below(3)];
        const std::string request = prefix + name;

        const std::string chosen = forwardWalkAt(dateStringOf(month, day, year), table, readable, request);
        const std::string expected = chosen != "(none)"  ? chosen
                                     : prefix == "data\\" ? "plain " + name
                                                          : "(invalid handle)";
        routed += chosen != "(none)";
        const std::string got = readAndClose(createFileThroughSlot(request.c_str()));
        if (got != expected && ++mismatches <= 5)
            ADD_FAILURE() << month << "/" << day << "/" << year << " " << request << ": expected " << expected
                          << ", got " << got;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(routed, kCases / 5);
}

}  // namespace
