// The index of the date directories' contents in front of the routing walk,
// against the native stand-ins: the listing of each directory, the
// readability test, and changes signalled by the test itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/state.h"
#include "dated/calendar.h"
#include "dated/date_directories.h"
#include "dated/folder_index.h"
#include "dated/routing_rule.h"
#include "host/addresses.h"
#include "standin/files.h"
#include "standin/folders.h"
#include "support/host_space.h"

namespace {

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The spellings by which the file system finds an entry: its names in any
// ASCII case. The stand-in readability test matches exact text, so each
// file is present under every spelling the tests may ask for.
std::vector<std::string> spellings(const std::string& name) {
    std::string mixed = lower(name);
    if (!mixed.empty()) mixed[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(mixed[0])));
    return {name, upper(name), lower(name), mixed};
}

struct File {
    std::string name, shortName;
};

// The date directories as the tests lay them out: the table's names, what
// each holds, and which the watcher can list and watch.
struct Tree {
    std::vector<std::string> table;  // directory names in listing order
    std::map<std::string, std::vector<File>> files;  // by table entry ("date\\...")
    std::set<std::string> failing, unwatchable;
    std::vector<std::string> plainFiles;  // other readable paths

    // The set of readable paths, as the plain walk and the stand-in see it.
    std::set<std::string> readable() const {
        std::set<std::string> paths(plainFiles.begin(), plainFiles.end());
        for (const auto& [entry, held] : files)
            for (const File& file : held)
                for (const std::string& name : {file.name, file.shortName})
                    if (!name.empty())
                        for (const std::string& s : spellings(name)) paths.insert(entry + "\\" + s);
        return paths;
    }

    // Puts the files on the stand-in disk and the listings in place; the
    // table itself is scanned once, by scan().
    void apply() const {
        clearStandinFiles();
        for (const std::string& path : readable()) addStandinFile(path);
        for (std::uint32_t i = 0; i < dateDirCount; ++i) {
            const std::string entry = dateDirs[i];
            if (failing.count(entry)) {
                failStandinFolder(entry);
                continue;
            }
            std::vector<StandinFolderEntry> listing;
            if (auto found = files.find(entry); found != files.end())
                for (const File& file : found->second) listing.push_back({file.name, file.shortName});
            setStandinFolder(entry, listing);
            if (unwatchable.count(entry)) unwatchableStandinFolder(entry);
        }
    }

    void scan() const {
        clearStandinFiles();
        for (const std::string& name : table) addListedEntry(name, kDirectoryAttribute);
        scanDateDirectories();
        apply();
    }
};

void setCampaignDay(std::uint32_t month, std::uint32_t day, std::uint32_t year) {
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, dayNumberFromDate(month, day, year));
}

// The rule written the plain way: forwards over the table, up to the first
// name greater than the date string, the last readable candidate wins.
std::string plainWalk(const std::set<std::string>& readable, const std::string& request) {
    std::int32_t month, day, year;
    currentCampaignDate(&month, &day, &year);
    char date[120];
    std::snprintf(date, sizeof date, "%02u%02u%02u", static_cast<unsigned>(year - 1900), static_cast<unsigned>(month),
                  static_cast<unsigned>(day));
    const std::size_t slash = request.rfind('\\');
    const std::string name = slash == std::string::npos ? request : request.substr(slash + 1);
    if (std::strlen(date) != 6 || name.empty()) return "(none)";
    std::string chosen = "(none)";
    for (std::uint32_t i = 0; i < dateDirCount; ++i) {
        if (std::strcmp(dateDirs[i] + 5, date) > 0) break;
        const std::string candidate = std::string(dateDirs[i]) + "\\" + name;
        if (readable.count(candidate)) chosen = candidate;
    }
    return chosen;
}

std::string routed(const std::string& request) {
    char path[kRoutedPathSize];
    return routedOpenPath(request.c_str(), path) ? std::string(path) : std::string("(none)");
}

int diskTests() {
    int n = 0;
    for (const StandinFileCall& call : standinFileCalls()) n += call.kind == StandinFileCall::Readable;
    return n;
}

class FolderIndex : public testing::Test {
protected:
    void SetUp() override {
        resetHostSpace();
        clearStandinFiles();
        clearStandinFolders();
        setCampaignDay(7, 1, 1918);
    }
    void TearDown() override {
        clearStandinFolders();
        clearStandinFiles();
    }

    // Routes the request once to start the watcher, then again counting the
    // disk tests of that call alone.
    std::string routedCounting(const std::string& request, int* tests) {
        routed(request);
        clearStandinFileCalls();
        const std::string answer = routed(request);
        *tests = diskTests();
        return answer;
    }
};

TEST_F(FolderIndex, AnswersOnlyForNamesMatchedByCaseAlone) {
    const struct {
        const char* name;
        bool answers;
    } cases[] = {
        {"x.dat", true},       {"X.DAT", true},      {"LONGNA~1.DAT", true}, {"a b.dat", true},
        {"nullify.dat", true}, {"com10", true},      {"con1", true},         {"com.dat", true},
        {".hidden", true},     {"x..dat", true},     {"x.dat.", false},      {"x.dat ", false},
        {".", false},          {"..", false},        {"a/b", false},         {"c:x.dat", false},
        {"*.dat", false},      {"x?.dat", false},    {"a\"b", false},        {"a<b", false},
        {"a|b", false},        {"caf\xe9.dat", false}, {"tab\tname", false}, {"nul", false},
        {"NUL.txt", false},    {"Con", false},       {"aux.dat.bak", false}, {"prn", false},
        {"com1", false},       {"LPT9.dat", false},  {"com0", false},        {"nul .txt", false},
        {"conin$", false},     {"CONOUT$", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folderIndexCanAnswer(c.name, static_cast<std::uint32_t>(std::strlen(c.name))), c.answers)
            << c.name;
    }
}

// A name that no directory lists costs no disk test; one that a directory
// lists, by its long or short name in any case, costs the one test of that
// directory, whether it is the nearest to the stop or an older one.
TEST_F(FolderIndex, OneDiskTestForAListedNameAndNoneForAnUnlistedOne) {
    Tree tree;
    for (int i = 10; i < 40; ++i) tree.table.push_back("1701" + std::to_string(i));
    tree.table.insert(tree.table.end(), {"180401", "180601", "180701", "180901"});  // the last one past the stop
    tree.files["date\\180401"] = {{"old.dat", ""}};
    tree.files["date\\180601"] = {{"x.dat", ""}, {"Long Name.data", "LONGNA~1.DAT"}};
    tree.files["date\\180701"] = {{"x.dat", ""}};
    tree.files["date\\180901"] = {{"late.dat", ""}};
    tree.scan();
    const struct {
        const char* request;
        const char* expected;
        int tests;
    } cases[] = {
        {"data\\x.dat", "date\\180701\\x.dat", 1},
        {"X.dat", "date\\180701\\X.dat", 1},
        {"data\\old.dat", "date\\180401\\old.dat", 1},
        {"data\\LONGNA~1.DAT", "date\\180601\\LONGNA~1.DAT", 1},
        {"data\\longna~1.dat", "date\\180601\\longna~1.dat", 1},
        {"data\\long name.data", "date\\180601\\long name.data", 1},
        {"data\\missing.dat", "(none)", 0},
        {"data\\late.dat", "(none)", 0},
        {"data\\x.dat.", "(none)", 33},  // asked of every directory before the stop
    };
    for (const auto& c : cases) {
        int tests = -1;
        EXPECT_EQ(routedCounting(c.request, &tests), c.expected) << c.request;
        EXPECT_EQ(tests, c.tests) << c.request;
    }
}

// A directory whose listing is not known is asked on disk, and the walk
// over the rest still takes the index's word.
TEST_F(FolderIndex, DirectoriesItCannotBeSureOfAreAskedOnDisk) {
    const struct {
        const char* label;
        void (*spoil)(Tree&);
        int tests;
    } cases[] = {
        {"its listing fails", [](Tree& t) { t.failing.insert("date\\180601"); }, 1},
        {"it cannot be watched", [](Tree& t) { t.unwatchable.insert("date\\180601"); }, 1},
        {"it lists a name with a byte above 0x7F",
         [](Tree& t) { t.files["date\\180601"].push_back({"caf\xe9.dat", "CAF~1.DAT"}); }, 1},
        {"it lists a name with a trailing dot", [](Tree& t) { t.files["date\\180601"].push_back({"odd.", ""}); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        clearStandinFolders();
        Tree tree;
        tree.table = {"180301", "180601", "180801"};
        tree.files["date\\180301"] = {{"x.dat", ""}};
        tree.files["date\\180601"] = {{"y.dat", ""}};
        c.spoil(tree);
        tree.scan();
        int tests = -1;
        // y.dat is in the directory asked on disk; x.dat lies below it, so
        // the unknown directory is tried first, then the listed one.
        EXPECT_EQ(routedCounting("y.dat", &tests), "date\\180601\\y.dat");
        EXPECT_EQ(tests, 1);
        EXPECT_EQ(routedCounting("x.dat", &tests), "date\\180301\\x.dat");
        EXPECT_EQ(tests, 2);
        EXPECT_EQ(routedCounting("z.dat", &tests), "(none)");
        EXPECT_EQ(tests, c.tests);
    }
}

// After the host moved to another current directory, or while a
// directory's watch is lost, the disk is asked; back in place, or once the
// directory is watched and read again, the index answers again.
TEST_F(FolderIndex, WhileItCannotBeSureTheDiskIsAsked) {
    const struct {
        const char* label;
        void (*spoil)();
        void (*mend)();
        int tests;
    } cases[] = {
        {"another current directory", [] { moveStandinCurrentDirectory(true); },
         [] { moveStandinCurrentDirectory(false); }, 2},
        {"a lost watch", [] { signalStandinFolderLost(1); }, [] { signalStandinFolderChange(1); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        clearStandinFolders();
        Tree tree;
        tree.table = {"180301", "180601"};
        tree.files["date\\180301"] = {{"x.dat", ""}};
        tree.scan();
        int tests = -1;
        EXPECT_EQ(routedCounting("z.dat", &tests), "(none)");
        EXPECT_EQ(tests, 0);
        c.spoil();
        EXPECT_EQ(routedCounting("z.dat", &tests), "(none)");
        EXPECT_EQ(tests, c.tests);
        c.mend();
        EXPECT_EQ(routedCounting("z.dat", &tests), "(none)");
        EXPECT_EQ(tests, 0);
    }
}

// Until its change is signalled, a file added is not seen; a file removed
// makes its listed position fail the disk test, and the walk then decides
// over every position below, as it would without an index.
TEST_F(FolderIndex, ChangesCountOnceSignalledAndAStaleListingFallsBackToTheWalk) {
    Tree tree;
    tree.table = {"180301", "180401", "180501", "180601"};
    tree.files["date\\180301"] = {{"x.dat", ""}};
    tree.files["date\\180601"] = {{"x.dat", ""}};
    tree.scan();
    EXPECT_EQ(routed("x.dat"), "date\\180601\\x.dat");

    tree.files["date\\180501"] = {{"new.dat", ""}};
    tree.apply();
    EXPECT_EQ(routed("new.dat"), "(none)");
    signalStandinFolderChange(2);
    EXPECT_EQ(routed("new.dat"), "date\\180501\\new.dat");

    tree.files["date\\180601"].clear();
    tree.apply();
    clearStandinFileCalls();
    EXPECT_EQ(routed("x.dat"), "date\\180301\\x.dat");
    EXPECT_EQ(diskTests(), 4);  // 180601 listed but gone, then 180501, 180401, 180301
    signalStandinFolderChange(3);
    clearStandinFileCalls();
    EXPECT_EQ(routed("x.dat"), "date\\180301\\x.dat");
    EXPECT_EQ(diskTests(), 1);
}

// Reading a directory again puts its listing in place of the old one: the
// memory stays what the names need however often it is read, and lookups
// take none.
TEST_F(FolderIndex, RereadingADirectoryKeepsItsMemory) {
    Tree tree;
    tree.table = {"180301", "180601"};
    for (int i = 0; i < 200; ++i) tree.files["date\\180301"].push_back({"file" + std::to_string(i) + ".dat", ""});
    tree.files["date\\180601"] = tree.files["date\\180301"];
    tree.scan();
    routed("x.dat");
    const std::size_t bytes = folderIndexBytes();
    EXPECT_GT(bytes, 0u);
    for (int round = 0; round < 50; ++round) {
        signalStandinFolderChange(round % 2);
        EXPECT_EQ(routed("file7.dat"), "date\\180601\\file7.dat");
    }
    EXPECT_EQ(folderIndexBytes(), bytes);
    clearStandinFolders();
    EXPECT_EQ(folderIndexBytes(), 0u);
}

// Names that come once and go (a sync tool's or an editor's temporary
// files) leave the index's memory where it was.
TEST_F(FolderIndex, NamesComingAndGoingLeaveTheMemoryWhereItWas) {
    Tree tree;
    tree.table = {"180301", "180601"};
    tree.files["date\\180301"] = {{"x.dat", ""}};
    tree.scan();
    EXPECT_EQ(routed("x.dat"), "date\\180301\\x.dat");
    std::size_t before = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<File>& held = tree.files["date\\180601"];
        for (int n = 0; n < 100; ++n) held.push_back({"~tmp" + std::to_string(round) + "-" + std::to_string(n), ""});
        tree.apply();
        signalStandinFolderChange(1);
        ASSERT_EQ(routed(held.back().name), "date\\180601\\" + held.back().name);
        held.clear();
        tree.apply();
        signalStandinFolderChange(1);
        if (round == 0) before = folderIndexBytes();
    }
    EXPECT_LE(folderIndexBytes(), before + (1u << 20));
    EXPECT_EQ(routed("x.dat"), "date\\180301\\x.dat");
    EXPECT_EQ(routed("~tmp7-7"), "(none)");
}

// Two directories swap their contents, which neither's own watch sees: the
// change of their parent has every directory forgotten at once, and read
// again as the watcher watches each anew.
TEST_F(FolderIndex, AChangedParentHasEveryDirectoryForgottenAndReadAgain) {
    Tree tree;
    tree.table = {"180301", "180601"};
    tree.files["date\\180301"] = {{"x.dat", ""}};
    tree.scan();
    EXPECT_EQ(routed("x.dat"), "date\\180301\\x.dat");
    std::swap(tree.files["date\\180301"], tree.files["date\\180601"]);
    tree.apply();
    signalStandinParentChange();
    int tests = -1;
    EXPECT_EQ(routedCounting("x.dat", &tests), "date\\180601\\x.dat");
    EXPECT_EQ(routedCounting("z.dat", &tests), "(none)");
    EXPECT_EQ(tests, 2);
    watchStandinFoldersAgain();
    EXPECT_EQ(routedCounting("x.dat", &tests), "date\\180601\\x.dat");
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(routedCounting("z.dat", &tests), "(none)");
    EXPECT_EQ(tests, 0);
}

// A lookup never sees a directory's names half replaced: one name is routed
// again and again while another thread keeps reading its directory anew,
// among many other names.
TEST_F(FolderIndex, LookupsNeverSeeARefreshHalfDone) {
    Tree tree;
    tree.table = {"180301", "180601"};
    tree.files["date\\180301"] = {{"x.dat", ""}};
    for (int i = 0; i < 2000; ++i) tree.files["date\\180601"].push_back({"other" + std::to_string(i) + ".dat", ""});
    tree.files["date\\180601"].push_back({"x.dat", ""});
    tree.scan();
    EXPECT_EQ(routed("x.dat"), "date\\180601\\x.dat");
    std::atomic<bool> done{false};
    int refreshes = 0;
    std::thread watcher([&] {
        while (!done.load()) {
            signalStandinFolderChange(1);
            ++refreshes;
        }
    });
    int wrong = 0;
    std::string firstWrong;
    for (int i = 0; i < 20000; ++i) {
        const std::string got = routed("x.dat");
        if (got != "date\\180601\\x.dat" && wrong++ == 0) firstWrong = got;
        if (i % 1000 == 0) clearStandinFileCalls();
    }
    done.store(true);
    watcher.join();
    EXPECT_EQ(wrong, 0) << "first wrong answer: " << firstWrong;
    EXPECT_GT(refreshes, 10);
}

// Random tables, placements, requests and changes: the routed answer is the
// plain walk's every time.
TEST_F(FolderIndex, RandomTreesAgreeWithThePlainWalk) {
    std::mt19937 random(20261223);
    const std::vector<std::string> directoryNames = {"170101", "171231", "180101", "180301", "180601", "180630",
                                                     "180701", "180702", "180801", "1807",   "180701a", "old",
                                                     "19",     "990101", "000101", "181111"};
    const std::vector<File> pool = {
        {"x.dat", ""},         {"Y.DAT", ""},          {"Long Name.data", "LONGNA~1.DAT"},
        {"plane.cfg", ""},     {"a b", ""},            {".hidden", ""},
        {"mission.mis", ""},   {"Campaign.txt", "CAMPAI~1.TXT"},
        {"caf\xe9.dat", ""},   {"odd.", ""},          {"nul", ""},
    };
    const std::vector<std::string> extraRequests = {"missing.dat", "x.dat.", "x.dat ", ".", "..", "*.dat", "x?.dat",
                                                    "a/b", "c:x.dat", "NUL.txt", "com1", "data\\", ""};
    const std::vector<std::string> prefixes = {"", "data\\", "a\\b\\", "DATA\\"};
    const std::vector<std::uint32_t> days[] = {{7, 1, 1918}, {8, 1, 1918}, {1, 1, 1917}, {12, 31, 1999}, {1, 1, 2000}};

    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        clearStandinFolders();
        Tree tree;
        std::vector<std::string> names = directoryNames;
        std::shuffle(names.begin(), names.end(), random);
        names.resize(random() % (names.size() + 1));
        if (random() % 2) std::sort(names.begin(), names.end());
        tree.table = names;
        auto place = [&](const std::string& entry) {
            const File& file = pool[random() % pool.size()];
            auto& held = tree.files[entry];
            if (std::none_of(held.begin(), held.end(), [&](const File& f) { return lower(f.name) == lower(file.name); }))
                held.push_back(file);
        };
        for (const std::string& name : names) {
            const std::string entry = "date\\" + name;
            for (int n = random() % 5; n > 0; --n) place(entry);
            if (random() % 10 == 0) tree.failing.insert(entry);
            if (random() % 10 == 0) tree.unwatchable.insert(entry);
        }
        tree.plainFiles = {"data\\x.dat"};
        tree.scan();
        for (int step = 0; step < 40; ++step) {
            if (step % 8 == 0) {
                const auto& day = days[random() % 5];
                setCampaignDay(day[0], day[1], day[2]);
            }
            if (dateDirCount > 0 && random() % 4 == 0) {
                // A file added or removed, and its change signalled.
                const std::uint32_t position = random() % dateDirCount;
                const std::string entry = dateDirs[position];
                auto& held = tree.files[entry];
                if (!held.empty() && random() % 2) held.erase(held.begin() + random() % held.size());
                else place(entry);
                tree.apply();
                signalStandinFolderChange(position);
            }
            std::string name;
            if (random() % 4 == 0) {
                name = extraRequests[random() % extraRequests.size()];
            } else {
                const File& file = pool[random() % pool.size()];
                const std::string& base = !file.shortName.empty() && random() % 2 ? file.shortName : file.name;
                const auto variants = spellings(base);
                name = variants[random() % variants.size()];
            }
            const std::string request = prefixes[random() % prefixes.size()] + name;
            ASSERT_EQ(routed(request), plainWalk(tree.readable(), request)) << request;
        }
    }
}

}  // namespace
