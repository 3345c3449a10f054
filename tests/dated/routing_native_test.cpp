// The date-directory table and the routing rule against the native stand-ins
// of the listing, the readability test and the two open calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/exports.h"
#include "core/state.h"
#include "dated/calendar.h"
#include "dated/date_directories.h"
#include "dated/forward_walk.h"
#include "dated/routing_rule.h"
#include "host/addresses.h"
#include "standin/files.h"
#include "standin/folders.h"
#include "support/host_space.h"

namespace {

using Names = std::vector<std::string>;

struct Day {
    std::uint32_t month, day, year;
};
constexpr Day k1July1918{7, 1, 1918};

void setCampaignDay(Day d) { hostWrite<std::int32_t>(kHostDefaultCampaignDay, dayNumberFromDate(d.month, d.day, d.year)); }

// A fresh host and file set, with the given directories listed (in that
// order) and scanned, and the given files present; the index not started.
void setUpFiles(const Names& directories, const Names& files, Day day = k1July1918) {
    resetHostSpace();
    clearStandinFiles();
    clearStandinFolders();
    addListedEntry(".", kDirectoryAttribute);
    addListedEntry("..", kDirectoryAttribute);
    for (const std::string& name : directories) addListedEntry(name, kDirectoryAttribute);
    for (const std::string& path : files) addStandinFile(path);
    scanDateDirectories();
    setCampaignDay(day);
    clearStandinFileCalls();
}

Names table() {
    Names names;
    for (std::uint32_t i = 0; i < dateDirCount; ++i) names.push_back(dateDirs[i]);
    return names;
}

std::string routed(const char* request) {
    char path[kRoutedPathSize];
    return routedOpenPath(request, path) ? std::string(path) : std::string("(none)");
}

int countCalls(StandinFileCall::Kind kind) {
    int n = 0;
    for (const StandinFileCall& call : standinFileCalls()) n += call.kind == kind;
    return n;
}

// --- The table ------------------------------------------------------------

struct Listed {
    std::string name;
    WinDword attributes;
};

struct ScanCase {
    const char* label;
    std::vector<Listed> listing;
    Names expected;
};

const std::string k254(254, 'n');
const std::string k255(255, 'n');

TEST(DateDirectoryTable, KeepsDirectoriesInListingOrderAndSkipsTheRest) {
    constexpr WinDword kDir = kDirectoryAttribute, kFile = 0x20;
    const ScanCase cases[] = {
        {"listing order kept", {{".", kDir}, {"..", kDir}, {"180801", kDir}, {"180601", kDir}},
         {"date\\180801", "date\\180601"}},
        {"files and dot names skipped",
         {{"180601", kFile}, {".", kDir}, {"..", kDir}, {".hidden", kDir}, {"180701", kDir | 0x01}},
         {"date\\180701"}},
        {"any directory name", {{"old", kDir}, {"1807", kDir}, {"180701a", kDir}},
         {"date\\old", "date\\1807", "date\\180701a"}},
        {"a 254-character name fits, a longer one takes no place",
         {{k255, kDir}, {k254, kDir}, {"180601", kDir}}, {"date\\" + k254, "date\\180601"}},
        {"an empty directory date", {{".", kDir}, {"..", kDir}}, {}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.label);
        resetHostSpace();
        clearStandinFiles();
        for (const Listed& l : c.listing) addListedEntry(l.name, l.attributes);
        scanDateDirectories();
        EXPECT_EQ(table(), c.expected);
        EXPECT_EQ(countCalls(StandinFileCall::ListClose), 1);
        EXPECT_EQ(countCalls(StandinFileCall::ListNext), static_cast<int>(c.listing.size()));
        ASSERT_GE(standinFileCalls().size(), 1u);
        EXPECT_EQ(standinFileCalls()[0].path, "date\\*");
    }
}

TEST(DateDirectoryTable, WithoutADirectoryDateNothingIsListedOrClosed) {
    resetHostSpace();
    clearStandinFiles();
    dateDirCount = 7;
    scanDateDirectories();
    EXPECT_EQ(dateDirCount, 0u);
    EXPECT_EQ(countCalls(StandinFileCall::ListFirst), 1);
    EXPECT_EQ(countCalls(StandinFileCall::ListClose), 0);
}

// The 1024th directory fills the table: the listing stops there and is
// closed; files and dot names before it took no place. The last entry holds
// the longest name, so its bytes end exactly at the end of the table.
TEST(DateDirectoryTable, StopsAtOnceWhenFull) {
    resetHostSpace();
    clearStandinFiles();
    addListedEntry(".", kDirectoryAttribute);
    addListedEntry("..", kDirectoryAttribute);
    addListedEntry("readme.txt", 0x20);
    for (int i = 0; i < 1023; ++i) addListedEntry(std::string("d").append(std::to_string(i)), kDirectoryAttribute);
    addListedEntry(k254, kDirectoryAttribute);
    addListedEntry("after", kDirectoryAttribute);
    addListedEntry("after2", kDirectoryAttribute);
    scanDateDirectories();
    ASSERT_EQ(dateDirCount, 1024u);
    EXPECT_STREQ(dateDirs[0], "date\\d0");
    EXPECT_STREQ(dateDirs[1022], "date\\d1022");
    EXPECT_EQ(std::string(dateDirs[1023]), "date\\" + k254);
    EXPECT_EQ(countCalls(StandinFileCall::ListNext), 3 + 1023);
    EXPECT_EQ(countCalls(StandinFileCall::ListClose), 1);
}

// --- The rule -------------------------------------------------------------

TEST(DateString, TwoDigitsAtLeastForEachField) {
    const struct {
        std::int32_t month, day, year;
        const char* text;
    } cases[] = {
        {7, 1, 1918, "180701"},        {12, 31, 1999, "991231"},     {1, 2, 1905, "050102"},
        {1, 1, 2000, "1000101"},       {11, 30, 1900, "001130"},     {12, 31, 1899, "42949672951231"},
        {13, 0, 1918, "181300"},
    };
    for (const auto& c : cases) {
        char text[kDateStringSize];
        EXPECT_EQ(formatDateString(text, c.month, c.day, c.year), std::strlen(c.text));
        EXPECT_STREQ(text, c.text);
    }
}

struct RuleCase {
    const char* label;
    Names directories;  // in listing order
    Names files;
    Day day;
    const char* request;
    const char* expected;  // "(none)" for no routed path
};

TEST(RoutingRule, ChoosesTheLastReadableCopyBeforeTheStop) {
    const Names both = {"date\\180601\\x.dat", "date\\180801\\x.dat"};
    const RuleCase cases[] = {
        {"the older copy on 1 July", {"180601", "180801"}, both, k1July1918, "data\\x.dat", "date\\180601\\x.dat"},
        {"the newer copy on 1 August", {"180601", "180801"}, both, {8, 1, 1918}, "data\\x.dat", "date\\180801\\x.dat"},
        {"no copy yet on 31 May", {"180601", "180801"}, both, {5, 31, 1918}, "data\\x.dat", "(none)"},
        {"the nearer directory lacks the file", {"180501", "180601"}, {"date\\180501\\x.dat"}, k1July1918,
         "data\\x.dat", "date\\180501\\x.dat"},
        {"a directory named like the date takes part", {"180601", "180701"},
         {"date\\180601\\x.dat", "date\\180701\\x.dat"}, k1July1918, "data\\x.dat", "date\\180701\\x.dat"},
        {"only the file name counts", {"180601"}, both, k1July1918, "a\\b\\x.dat", "date\\180601\\x.dat"},
        {"a request without a backslash", {"180601"}, both, k1July1918, "x.dat", "date\\180601\\x.dat"},
        {"a trailing backslash", {"180601"}, {"date\\180601\\"}, k1July1918, "data\\", "(none)"},
        {"the empty path", {"180601"}, {"date\\180601\\"}, k1July1918, "", "(none)"},
        {"a forward slash is part of the name", {"180601"}, {"date\\180601\\data/x.dat"}, k1July1918, "data/x.dat",
         "date\\180601\\data/x.dat"},
        {"a colon is part of the name", {"180601"}, {"date\\180601\\c:x.dat"}, k1July1918, "c:x.dat",
         "date\\180601\\c:x.dat"},
        {"an unsorted listing stops at its first entry", {"180801", "180601"}, both, k1July1918, "data\\x.dat",
         "(none)"},
        {"among earlier entries the last listed wins", {"180601", "170101"},
         {"date\\180601\\x.dat", "date\\170101\\x.dat"}, k1July1918, "x.dat", "date\\170101\\x.dat"},
        {"a wildcard pattern names no file", {"180601"}, both, k1July1918, "data\\*.dat", "(none)"},
        {"2000 and later: no routing", {"1000101", "180601"}, {"date\\1000101\\x.dat", "date\\180601\\x.dat"},
         {1, 1, 2000}, "x.dat", "(none)"},
        {"before 1900: no routing", {"180601"}, both, {12, 31, 1899}, "x.dat", "(none)"},
        {"1999 still routes", {"991231"}, {"date\\991231\\x.dat"}, {12, 31, 1999}, "x.dat", "date\\991231\\x.dat"},
        {"1807 is smaller than 180701", {"1807"}, {"date\\1807\\x.dat"}, k1July1918, "x.dat", "date\\1807\\x.dat"},
        {"180701a is greater and stops the walk", {"180601", "180701a", "170101"},
         {"date\\180601\\x.dat", "date\\180701a\\x.dat", "date\\170101\\x.dat"}, k1July1918, "x.dat",
         "date\\180601\\x.dat"},
        {"old is greater and stops the walk", {"old", "180601"}, {"date\\old\\x.dat", "date\\180601\\x.dat"},
         k1July1918, "x.dat", "(none)"},
        {"no date directories", {}, {"x.dat"}, k1July1918, "x.dat", "(none)"},
        {"file names are compared exactly", {"180601"}, {"date\\180601\\X.DAT"}, k1July1918, "x.dat", "(none)"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.label);
        setUpFiles(c.directories, c.files, c.day);
        EXPECT_EQ(routed(c.request), c.expected);
    }
}

TEST(RoutingRule, TheCampaignRecordsDayIsReadAtEveryCall) {
    setUpFiles({"180601", "180801"}, {"date\\180601\\x.dat", "date\\180801\\x.dat"});
    constexpr HostAddr kRecord = kRecordArea;
    hostWrite<std::uint32_t>(kHostCampaignRecord, kRecord);
    hostWrite<std::int32_t>(kRecord + kCampaignDay, dayNumberFromDate(6, 1, 1918));
    EXPECT_EQ(routed("x.dat"), "date\\180601\\x.dat");
    hostWrite<std::int32_t>(kRecord + kCampaignDay, dayNumberFromDate(8, 1, 1918));
    EXPECT_EQ(routed("x.dat"), "date\\180801\\x.dat");
    hostWrite<std::int32_t>(kRecord + kCampaignDay, dayNumberFromDate(5, 31, 1918));
    EXPECT_EQ(routed("x.dat"), "(none)");
}

// The longest entry (a 254-character name, smaller than the date), a
// backslash and a 2051-character file name fill the 2312 bytes with the NUL;
// one character more is not routed and nothing is tested on disk for it.
TEST(RoutingRule, ANameTooLongForTheRoomIsNotRouted) {
    const std::string longest(kLongestRoutedName, 'x');
    const std::string tooLong(kLongestRoutedName + 1, 'x');
    const std::string smallLongest = std::string(1, '0').append(kLongestDateDirName - 1, 'n');
    const std::string dated = "date\\" + smallLongest + "\\" + longest;
    ASSERT_EQ(dated.size() + 1, kRoutedPathSize);
    setUpFiles({"180601", smallLongest}, {dated, "date\\180601\\" + tooLong});
    EXPECT_EQ(routed(("data\\" + longest).c_str()), dated);
    clearStandinFileCalls();
    EXPECT_EQ(routed(("data\\" + tooLong).c_str()), "(none)");
    EXPECT_EQ(countCalls(StandinFileCall::Readable), 0);
}

// A copy in the newest qualifying directory costs one disk test whatever the
// table's size; with no copy anywhere every entry before the stop is tested.
TEST(RoutingRule, AHitInTheNewestDirectoryCostsOneDiskTest) {
    for (int size : {1, 30, 1024}) {
        SCOPED_TRACE(size);
        Names directories;
        for (int i = 0; i < size; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "1%05d", i);  // 100000 up: all before 180701
            directories.push_back(name);
        }
        directories.push_back("180702");
        setUpFiles(directories, {"date\\" + directories[size - 1] + "\\x.dat", "date\\180702\\x.dat"});
        EXPECT_EQ(routed("data\\x.dat"), "date\\" + directories[size - 1] + "\\x.dat");
        EXPECT_EQ(countCalls(StandinFileCall::Readable), 1);
        clearStandinFileCalls();
        EXPECT_EQ(routed("data\\y.dat"), "(none)");
        EXPECT_EQ(countCalls(StandinFileCall::Readable), size);
    }
}

// --- Against the forward walk -----------------------------------------------

// Random tables (sorted and not, six-digit names and others), random
// placements of the file and random dates: every choice is the forward walk's.
TEST(RoutingRule, ChoosesAsTheForwardWalkInRandomCases) {
    std::mt19937 random(20241);
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    const Names odd = {"1807", "180701a", "old", "18070", "1807011", "17", "1", "180701", "18O701", "~", "000000"};
    const Names fileNames = {"x.dat", "a.txt", "b", "x.DAT"};
    const Names prefixes = {"", "data\\", "a\\b\\", "c:", "data/"};
    constexpr int kCases = 20000;
    int routedCases = 0;
    resetHostSpace();
    for (int n = 0; n < kCases; ++n) {
        // Dates from 1899 to 2000, most in the campaign years.
        const std::uint32_t year = below(8) == 0 ? 1899 + below(103) : 1915 + below(4);
        const Day day{1 + below(12), 1 + below(28), year};
        std::uint32_t size = below(12);
        if (below(40) == 0) size = below(kDateDirCapacity + 1);
        Names names;
        for (std::uint32_t i = 0; i < size; ++i) {
            char name[16];
            if (below(6) == 0) {
                std::snprintf(name, sizeof name, "%s", odd[below(static_cast<std::uint32_t>(odd.size()))].c_str());
            } else {
                std::snprintf(name, sizeof name, "%02u%02u%02u", 14 + below(6), 1 + below(12), 1 + below(31));
            }
            names.push_back(std::string("date\\") + name);
        }
        if (below(2) == 0) std::sort(names.begin(), names.end());
        const std::string fileName = fileNames[below(static_cast<std::uint32_t>(fileNames.size()))];
        const std::string request = prefixes[below(static_cast<std::uint32_t>(prefixes.size()))] + fileName;
        std::set<std::string> readable;
        const std::uint32_t density = 1 + below(4);
        for (const std::string& entry : names)
            if (below(density + 1) == 0) readable.insert(entry + "\\" + fileName);

        clearStandinFiles();
        for (std::uint32_t i = 0; i < size; ++i) std::strcpy(dateDirs[i], names[i].c_str());
        dateDirCount = size;
        for (const std::string& path : readable) addStandinFile(path);
        setCampaignDay(day);
        const std::string expected = forwardWalk(names, readable, request);
        routedCases += expected != "(none)";
        ASSERT_EQ(routed(request.c_str()), expected)
            << "case " << n << ": " << day.month << "/" << day.day << "/" << day.year << ", request " << request;
    }
    EXPECT_GT(routedCases, kCases / 5);  // the cases are not all misses
}

// --- A listed copy is opened at once -----------------------------------------

// The index over the scanned table: each directory lists the file names that
// `listed` gives under it, but those in `unknown`, whose listing fails. The
// disk holds what the caller put there; the first routed call with
// directories before its date's stop starts the watcher.
void startIndexOver(const Names& directories, const Names& listed, const std::set<std::string>& unknown = {}) {
    clearStandinFolders();
    for (std::uint32_t i = 0; i < dateDirCount; ++i) {
        if (unknown.count(dateDirs[i])) continue;
        const std::string prefix = std::string(dateDirs[i]) + "\\";
        std::vector<StandinFolderEntry> entries;
        for (const std::string& path : listed)
            if (path.compare(0, prefix.size(), prefix) == 0) entries.push_back({path.substr(prefix.size()), ""});
        setStandinFolder(dateDirs[i], entries);
    }
    ASSERT_EQ(directories.size(), dateDirCount);
}

// The disk operations of the calls so far, as "open PATH" and "test PATH".
Names diskOperations() {
    Names out;
    for (const StandinFileCall& call : standinFileCalls()) {
        if (call.kind == StandinFileCall::Readable) out.push_back("test " + call.path);
        if (call.kind == StandinFileCall::CreateFile || call.kind == StandinFileCall::FindFirstFile)
            out.push_back("open " + call.path);
    }
    return out;
}

constexpr WinDword kOpenExisting = 3, kCreateAlways = 2, kOpenAlways = 4, kCreateNew = 1, kTruncateExisting = 5;

enum class CopyState { Opens, Gone, Locked, DirectoryNamedSo, Unreadable, DanglingLink };

// What the readability test and the open say of a copy in each state, as
// they do under Wine (a directory of that name: readable, CreateFileA fails
// with ERROR_ACCESS_DENIED; a dangling link: not readable, FindFirstFileA
// fails with ERROR_NO_MORE_FILES).
void placeCopy(const std::string& path, CopyState state) {
    switch (state) {
        case CopyState::Opens: addStandinFile(path); break;
        case CopyState::Gone: break;
        case CopyState::Locked: addStandinFile(path), lockStandinFile(path); break;
        case CopyState::DirectoryNamedSo: addStandinOddFile(path, true, kStandinAccessDenied); break;
        case CopyState::Unreadable: addStandinOddFile(path, false, kStandinAccessDenied); break;
        case CopyState::DanglingLink: addStandinOddFile(path, false, 18); break;
    }
}

WinHandle routedCall(bool search, const char* request, WinDword disposition) {
    int findData = 0;
    if (search) return RoutedFindFirstFileA(request, &findData);
    return RoutedCreateFileA(request, 0x80000000u, 1, nullptr, disposition, 0x80, nullptr);
}

// The copy in 180601 is listed; 180501 lists nothing; 180301 lists and holds
// an older copy. A listed copy that opens costs that one open; one that
// does not open is tested as the walk would test it, and the walk's choice
// follows: a copy not found or not readable is passed over, one that is
// readable but does not open sends the call to the request.
TEST(OneOperationHit, TheListedCopyIsOpenedFirstAndTheWalksChoiceKept) {
    const char* const k0601 = "date\\180601\\x.dat";
    const char* const k0301 = "date\\180301\\x.dat";
    const struct {
        const char* label;
        CopyState state;
        WinDword disposition;  // of CreateFileA; searches take the cases with OPEN_EXISTING
        Names operations;
        const char* opened;  // "" for no handle
    } cases[] = {
        {"the listed copy opens", CopyState::Opens, kOpenExisting, {"open date\\180601\\x.dat"}, k0601},
        {"TRUNCATE_EXISTING opens it the same way", CopyState::Opens, kTruncateExisting, {"open date\\180601\\x.dat"},
         k0601},
        {"the index was behind a deletion", CopyState::Gone, kOpenExisting,
         {"open date\\180601\\x.dat", "test date\\180501\\x.dat", "test date\\180301\\x.dat", "open date\\180301\\x.dat"},
         k0301},
        {"held open without sharing", CopyState::Locked, kOpenExisting,
         {"open date\\180601\\x.dat", "test date\\180601\\x.dat", "open data\\x.dat"}, "data\\x.dat"},
        {"a directory of that name", CopyState::DirectoryNamedSo, kOpenExisting,
         {"open date\\180601\\x.dat", "test date\\180601\\x.dat", "open data\\x.dat"}, "data\\x.dat"},
        {"not readable", CopyState::Unreadable, kOpenExisting,
         {"open date\\180601\\x.dat", "test date\\180601\\x.dat", "test date\\180501\\x.dat", "test date\\180301\\x.dat",
          "open date\\180301\\x.dat"},
         k0301},
        {"a dangling link", CopyState::DanglingLink, kOpenExisting,
         {"open date\\180601\\x.dat", "test date\\180601\\x.dat", "test date\\180501\\x.dat", "test date\\180301\\x.dat",
          "open date\\180301\\x.dat"},
         k0301},
        // An open that may create opens a copy in its existing-file form, so
        // it goes as one that never creates and makes no file where the
        // index is behind a deletion; CREATE_NEW never opens a copy.
        {"CREATE_ALWAYS where the index was behind", CopyState::Gone, kCreateAlways,
         {"open date\\180601\\x.dat", "test date\\180501\\x.dat", "test date\\180301\\x.dat", "open date\\180301\\x.dat"},
         k0301},
        {"OPEN_ALWAYS of a listed copy that is there", CopyState::Opens, kOpenAlways, {"open date\\180601\\x.dat"},
         k0601},
        {"CREATE_NEW of a listed copy that is there", CopyState::Opens, kCreateNew, {"open data\\x.dat"},
         "data\\x.dat"},
        {"CREATE_NEW where the index was behind", CopyState::Gone, kCreateNew, {"open data\\x.dat"}, "data\\x.dat"},
    };
    for (const auto& c : cases) {
        for (bool search : {false, true}) {
            if (search && c.disposition != kOpenExisting) continue;
            SCOPED_TRACE(testing::Message() << c.label << (search ? ", FindFirstFileA" : ", CreateFileA"));
            setUpFiles({"180301", "180501", "180601"}, {k0301, "data\\x.dat"});
            placeCopy(k0601, c.state);
            ASSERT_NO_FATAL_FAILURE(startIndexOver({"180301", "180501", "180601"}, {k0301, k0601}));
            clearStandinFileCalls();
            EXPECT_EQ(standinHandlePath(routedCall(search, "data\\x.dat", c.disposition)), c.opened);
            EXPECT_EQ(diskOperations(), c.operations);
        }
    }
}

// Random tables, listings, copies in every state, dispositions and dates:
// each routed call opens what the plain walk (a readability test of each
// candidate, then the open of the last readable one, then the request)
// opens, and no open that may create reaches a copy that is not there.
TEST(OneOperationHit, AgreesWithThePlainWalkInRandomCases) {
    std::mt19937 random(1406);
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    const Names directoryNames = {"170101", "171231", "180101", "180301", "180601", "180630", "180701",
                                  "180702", "180801", "1807",   "180701a", "old"};
    const Names fileNames = {"x.dat", "y.dat", "z.dat"};
    const Names prefixes = {"", "data\\", "a\\b\\"};
    const WinDword dispositions[] = {kOpenExisting, kOpenExisting, kTruncateExisting, kCreateAlways, kOpenAlways,
                                     kCreateNew};
    const Day days[] = {{7, 1, 1918}, {8, 1, 1918}, {3, 1, 1918}, {1, 1, 1917}, {1, 1, 2000}};
    const CopyState states[] = {CopyState::Opens,     CopyState::Opens,      CopyState::Gone,
                                CopyState::Locked,    CopyState::DirectoryNamedSo, CopyState::Unreadable,
                                CopyState::DanglingLink};
    int hits = 0, cases = 0;
    for (int round = 0; round < 400; ++round) {
        Names names = directoryNames;
        std::shuffle(names.begin(), names.end(), random);
        names.resize(1 + below(static_cast<std::uint32_t>(names.size())));
        if (below(3) != 0) std::sort(names.begin(), names.end());
        Names table, listed;
        std::map<std::string, CopyState> copies;
        std::set<std::string> unknown;  // directories whose listing fails: any copy, none listed
        for (const std::string& name : names) {
            const std::string entry = "date\\" + name;
            table.push_back(entry);
            const bool known = below(8) != 0;
            if (!known) unknown.insert(entry);
            for (const std::string& file : fileNames) {
                if (below(2) == 0) continue;
                const std::string path = entry + "\\" + file;
                copies[path] = states[below(std::size(states))];
                if (known) listed.push_back(path);
            }
        }
        setUpFiles(names, {"data\\x.dat", "data\\y.dat"}, days[below(std::size(days))]);
        std::set<std::string> readable;
        for (const auto& [path, state] : copies) {
            placeCopy(path, state);
            if (state == CopyState::Opens || state == CopyState::Locked || state == CopyState::DirectoryNamedSo)
                readable.insert(path);
        }
        ASSERT_NO_FATAL_FAILURE(startIndexOver(names, listed, unknown));

        for (int call = 0; call < 10; ++call, ++cases) {
            const bool search = below(3) == 0;
            const WinDword disposition = dispositions[below(std::size(dispositions))];
            const std::string request = prefixes[below(3)] + fileNames[below(3)];
            const std::string chosen = forwardWalk(table, readable, request);
            // CREATE_NEW fails on every copy that is there: it is not routed.
            const bool routes = search || disposition != kCreateNew;
            const bool chosenOpens = routes && chosen != "(none)" && copies[chosen] == CopyState::Opens;
            const std::string expected = chosenOpens                                            ? chosen
                                         : request == "data\\x.dat" || request == "data\\y.dat" ? request
                                                                                                : "";
            hits += chosenOpens;
            clearStandinFileCalls();
            ASSERT_EQ(standinHandlePath(routedCall(search, request.c_str(), disposition)), expected)
                << "round " << round << ", " << (search ? "search " : "open ") << request << " with disposition "
                << disposition;
            // Whatever the host's disposition, a copy is opened only in a
            // form that cannot create it.
            for (const StandinFileCall& made : standinFileCalls()) {
                if (made.kind == StandinFileCall::CreateFile && made.path != request) {
                    EXPECT_TRUE(made.creationDisposition == kOpenExisting ||
                                made.creationDisposition == kTruncateExisting)
                        << made.path << " opened with " << made.creationDisposition << " for " << disposition;
                }
            }
        }
    }
    EXPECT_GT(hits, cases / 10);
}

// --- The routed functions -------------------------------------------------

constexpr WinDword kAccess = 0xC0000000, kShare = 0x3, kDisposition = 2, kFlags = 0x80;
void* const kSecurity = reinterpret_cast<void*>(std::uintptr_t{0x1234});
const WinHandle kTemplate = reinterpret_cast<WinHandle>(std::uintptr_t{0x5678});

WinHandle createFile(const char* path) {
    return RoutedCreateFileA(path, kAccess, kShare, kSecurity, kDisposition, kFlags, kTemplate);
}

// The caller's arguments, but for the disposition of a dated copy's open.
void expectCreateCall(const StandinFileCall& call, const char* path, WinDword disposition = kDisposition) {
    EXPECT_EQ(call.kind, StandinFileCall::CreateFile);
    EXPECT_EQ(call.path, path);
    EXPECT_EQ(call.desiredAccess, kAccess);
    EXPECT_EQ(call.shareMode, kShare);
    EXPECT_EQ(call.securityAttributes, kSecurity);
    EXPECT_EQ(call.creationDisposition, disposition);
    EXPECT_EQ(call.flagsAndAttributes, kFlags);
    EXPECT_EQ(call.templateFile, kTemplate);
}

std::vector<StandinFileCall> opens() {
    std::vector<StandinFileCall> out;
    for (const StandinFileCall& call : standinFileCalls())
        if (call.kind == StandinFileCall::CreateFile || call.kind == StandinFileCall::FindFirstFile)
            out.push_back(call);
    return out;
}

TEST(RoutedCreateFile, OpensTheDatedCopyWithTheCallersArguments) {
    setUpFiles({"180601"}, {"date\\180601\\x.dat", "data\\x.dat"});
    const WinHandle handle = createFile("data\\x.dat");  // a write request with CREATE_ALWAYS
    EXPECT_EQ(standinHandlePath(handle), "date\\180601\\x.dat");
    const auto calls = opens();
    ASSERT_EQ(calls.size(), 1u);
    expectCreateCall(calls[0], "date\\180601\\x.dat", kTruncateExisting);
}

// Each disposition: the form the dated copy is opened in (0: not tried),
// and what GetLastError says after a dated copy opened, as the host's own
// call says of a file that was there (ERROR_ALREADY_EXISTS for the two
// that may create).
TEST(RoutedCreateFile, OpensTheDatedCopyInItsExistingFileForm) {
    constexpr WinDword kAlreadyExists = 183;
    const struct {
        WinDword disposition, datedForm;
        bool copyOpens;
        const char* opened;
        WinDword lastError;
    } cases[] = {
        {kOpenExisting, kOpenExisting, true, "date\\180601\\x.dat", 0},
        {kTruncateExisting, kTruncateExisting, true, "date\\180601\\x.dat", 0},
        {kOpenAlways, kOpenExisting, true, "date\\180601\\x.dat", kAlreadyExists},
        {kCreateAlways, kTruncateExisting, true, "date\\180601\\x.dat", kAlreadyExists},
        {kOpenAlways, kOpenExisting, false, "data\\x.dat", 0},  // the request's own answer
        {kCreateNew, 0, true, "data\\x.dat", 0},
        {0, 0, true, "data\\x.dat", 0},  // no disposition: passed on as it came
        {6, 0, true, "data\\x.dat", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.copyOpens ? "" : ", copy locked"));
        setUpFiles({"180601"}, {"date\\180601\\x.dat", "data\\x.dat"});
        if (!c.copyOpens) lockStandinFile("date\\180601\\x.dat");
        const WinHandle handle = RoutedCreateFileA("data\\x.dat", kAccess, kShare, kSecurity, c.disposition, kFlags, kTemplate);
        EXPECT_EQ(standinHandlePath(handle), c.opened);
        EXPECT_EQ(standinLastError(), c.lastError);
        std::vector<WinDword> expected;
        if (c.datedForm != 0) expected.push_back(c.datedForm);
        if (std::string(c.opened) == "data\\x.dat") expected.push_back(c.disposition);
        std::vector<WinDword> made;
        for (const StandinFileCall& call : opens()) made.push_back(call.creationDisposition);
        EXPECT_EQ(made, expected);
    }
}

TEST(RoutedCreateFile, FallsBackToTheRequestWhenTheDatedCopyFailsToOpen) {
    setUpFiles({"180601"}, {"date\\180601\\x.dat", "data\\x.dat"});
    lockStandinFile("date\\180601\\x.dat");
    EXPECT_EQ(standinHandlePath(createFile("data\\x.dat")), "data\\x.dat");
    const auto calls = opens();
    ASSERT_EQ(calls.size(), 2u);
    expectCreateCall(calls[0], "date\\180601\\x.dat", kTruncateExisting);
    expectCreateCall(calls[1], "data\\x.dat");
}

TEST(RoutedCreateFile, WithoutADatedCopyOpensTheRequestOnce) {
    setUpFiles({"180601"}, {"data\\x.dat"});
    EXPECT_EQ(standinHandlePath(createFile("data\\x.dat")), "data\\x.dat");
    ASSERT_EQ(opens().size(), 1u);
    expectCreateCall(opens()[0], "data\\x.dat");

    clearStandinFileCalls();
    EXPECT_EQ(createFile("data\\missing.dat"), invalidHandle());
    EXPECT_EQ(opens().size(), 1u);

    clearStandinFileCalls();
    EXPECT_EQ(createFile(nullptr), invalidHandle());  // passed on as it came
    ASSERT_EQ(opens().size(), 1u);
    EXPECT_EQ(opens()[0].path, "");
}

TEST(RoutedFindFirstFile, SearchesTheDatedCopyFirstThenTheRequest) {
    setUpFiles({"180601"}, {"date\\180601\\x.dat", "data\\x.dat"});
    int findData = 0;
    EXPECT_EQ(standinHandlePath(RoutedFindFirstFileA("data\\x.dat", &findData)), "date\\180601\\x.dat");
    EXPECT_EQ(opens().size(), 1u);

    lockStandinFile("date\\180601\\x.dat");
    clearStandinFileCalls();
    EXPECT_EQ(standinHandlePath(RoutedFindFirstFileA("data\\x.dat", &findData)), "data\\x.dat");
    const auto calls = opens();
    ASSERT_EQ(calls.size(), 2u);
    for (const StandinFileCall& call : calls) {
        EXPECT_EQ(call.kind, StandinFileCall::FindFirstFile);
        EXPECT_EQ(call.findData, &findData);
    }
    EXPECT_EQ(calls[0].path, "date\\180601\\x.dat");
    EXPECT_EQ(calls[1].path, "data\\x.dat");

    clearStandinFileCalls();
    EXPECT_EQ(standinHandlePath(RoutedFindFirstFileA("data\\*.dat", &findData)), "");
    ASSERT_EQ(opens().size(), 1u);
    EXPECT_EQ(opens()[0].path, "data\\*.dat");
}

}  // namespace
