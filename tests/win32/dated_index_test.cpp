// The index of the date directories' contents through the real Tamrix.dll,
// with real directories and files under Wine: routed opens agree with the
// rule walked plainly on disk while files come and go and while directories
// change in ways their own watches cannot see, eight threads open while a
// ninth changes the directories, names coming and going leave the memory
// where it was, and the module unloads cleanly with its watcher running.
#include <io.h>
#include <windows.h>
// after windows.h
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"

namespace {

// Campaign days and their date strings.
struct CampaignDay {
    std::int32_t number;
    const char* text;  // empty: no routing at all
};
constexpr CampaignDay kDays[] = {
    {2421775, "180701"}, {2421806, "180801"}, {2421744, "180531"}, {2421594, "180101"}, {2451544, ""}};

std::string readPath(const std::string& path) {
    return readAndClose(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr));
}

// What a routed open reads, by the rule walked forwards on disk: the last
// readable candidate before the first directory name greater than the date
// string, and the requested path when there is none or it does not open.
std::string plainWalkReads(const std::vector<std::string>& table, const char* date, const std::string& request) {
    const std::size_t slash = request.rfind('\\');
    const std::string name = slash == std::string::npos ? request : request.substr(slash + 1);
    std::string chosen;
    if (std::strlen(date) == 6 && !name.empty())
        for (const std::string& directory : table) {
            if (std::strcmp(directory.c_str(), date) > 0) break;
            const std::string candidate = "date\\" + directory + "\\" + name;
            if (_access(candidate.c_str(), 4) == 0) chosen = candidate;
        }
    if (!chosen.empty()) {
        const std::string read = readPath(chosen);
        if (read != "(invalid handle)") return read;
    }
    return readPath(request);
}

void waitForTheWatches(const std::vector<std::string>& table);

class DatedIndex : public testing::Test {
protected:
    void load() {
        ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(dll, "", Placement::Preferred));
        routedCreateFile = tamrixFunction<CreateFileFn>(dll.module, "RoutedCreateFileA");
    }

    // date\180301\x.dat and an empty date\180601, loaded, routed to once
    // and watched; the table in *table.
    void loadWatchingAnOlderCopy(std::vector<std::string>& table) {
        ASSERT_TRUE(writeMarkedFile("date\\180301\\x.dat", "180301"));
        makeDirectories("date\\180601");
        table = listedDateDirectories();
        ASSERT_NO_FATAL_FAILURE(load());
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, kDays[0].number);
        ASSERT_EQ(routedReads("x.dat"), "180301");
        waitForTheWatches(table);
    }

    std::string routedReads(const std::string& request) {
        return readAndClose(routedCreateFile(request.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    }

    // Polls the routed answer until it is the plain walk's, for a few
    // seconds at most: the time a change takes to be signalled and read.
    std::string settledRoutedReads(const std::vector<std::string>& table, const char* date, const std::string& request,
                                   std::string* expected) {
        *expected = plainWalkReads(table, date, request);
        std::string got = routedReads(request);
        for (DWORD start = GetTickCount(); got != *expected && GetTickCount() - start < 5000; got = routedReads(request))
            Sleep(2);
        return got;
    }

    ScratchDirectory scratch{"dated-index"};
    TamrixLoad dll;  // freed before the scratch directory goes
    CreateFileFn routedCreateFile = nullptr;
};

struct PoolFile {
    const char* name;
    bool longName;  // has a short name of its own
};
constexpr PoolFile kPool[] = {{"x.dat", false},           {"Y.DAT", false},        {"Long File Name.data", true},
                              {"plane.cfg", false},        {"a b.txt", false},      {".hidden", false},
                              {"mission.mis", false},      {"Campaign Text.txt", true}};
const char* const kOddRequests[] = {"missing.dat", "x.dat.", "x.dat ", ".", "..", "*.dat", "x?.dat", "nul",
                                    "Nul.txt",     "a/b",    "x.dat:stream", "data\\", "caf\xe9.dat"};
const char* const kPrefixes[] = {"", "data\\", "a\\b\\"};
const char* const kDirectoryNames[] = {"170101", "171231", "180101", "180301", "180601", "180630", "180701",
                                       "180702", "180801", "1807",   "180701a", "old",    "181111", "990101"};

std::string caseVariant(std::string name, std::mt19937& random) {
    for (char& c : name)
        if (random() % 2) c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
    return name;
}

// The short name the file system gave a file, or its own name.
std::string shortNameOf(const std::string& path) {
    char shortPath[MAX_PATH];
    if (GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath) == 0) return {};
    const std::string full = shortPath;
    return full.substr(full.rfind('\\') + 1);
}

TEST_F(DatedIndex, RandomTreesAgreeWithThePlainWalkAsFilesComeAndGo) {
    std::mt19937 random(1223);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        removeTree("date");
        removeTree("data");
        std::vector<std::string> names(std::begin(kDirectoryNames), std::end(kDirectoryNames));
        std::shuffle(names.begin(), names.end(), random);
        names.resize(1 + random() % names.size());
        std::vector<std::string> present;  // paths of the dated files
        auto place = [&](const std::string& directory) {
            const PoolFile& file = kPool[random() % std::size(kPool)];
            const std::string path = "date\\" + directory + "\\" + file.name;
            if (std::find(present.begin(), present.end(), path) != present.end()) return path;
            if (writeMarkedFile(path, path)) present.push_back(path);
            return path;
        };
        for (const std::string& name : names) {
            makeDirectories("date\\" + name);
            for (int n = random() % 4; n > 0; --n) place(name);
        }
        ASSERT_TRUE(writeMarkedFile("data\\x.dat", "plain x.dat"));
        ASSERT_TRUE(writeMarkedFile("data\\Long File Name.data", "plain long"));
        const std::vector<std::string> table = listedDateDirectories();
        ASSERT_NO_FATAL_FAILURE(load());

        for (int step = 0; step < 40; ++step) {
            const CampaignDay& day = kDays[random() % std::size(kDays)];
            hostWrite<std::int32_t>(kHostDefaultCampaignDay, day.number);
            std::string request;
            if (step % 4 == 3) {
                // A file added or removed; wait for its change to be read.
                std::string path;
                if (!present.empty() && random() % 2) {
                    const std::size_t at = random() % present.size();
                    path = present[at];
                    ASSERT_TRUE(DeleteFileA(path.c_str())) << path;
                    present.erase(present.begin() + at);
                } else {
                    path = place(table[random() % table.size()]);
                }
                request = kPrefixes[random() % std::size(kPrefixes)] + path.substr(path.rfind('\\') + 1);
                // At every date, since the changed directory may be the one
                // chosen at another date than this step's: the answer at
                // one date can agree before the change has been read.
                for (const CampaignDay& other : kDays) {
                    hostWrite<std::int32_t>(kHostDefaultCampaignDay, other.number);
                    std::string expected;
                    EXPECT_EQ(settledRoutedReads(table, other.text, request, &expected), expected)
                        << "after changing " << path << ", on " << other.text;
                }
                continue;
            }
            switch (random() % 4) {
                case 0: request = kOddRequests[random() % std::size(kOddRequests)]; break;
                case 1: {
                    // A dated file by its short name, when it has one.
                    if (present.empty()) continue;
                    const std::string shortName = shortNameOf(present[random() % present.size()]);
                    if (shortName.empty()) continue;
                    request = caseVariant(shortName, random);
                    break;
                }
                default: request = caseVariant(kPool[random() % std::size(kPool)].name, random);
            }
            request = kPrefixes[random() % std::size(kPrefixes)] + request;
            // No change is outstanding: the answer must be right at once.
            EXPECT_EQ(routedReads(request), plainWalkReads(table, day.text, request)) << request << " on " << day.text;
        }
        FreeLibrary(dll.module);
        dll.module = nullptr;
    }
}

// The full path of a path under the current directory.
std::string fullPath(const std::string& path) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length == 0 || length >= sizeof full ? std::string() : std::string(full, length);
}

// The handles of this process open on the directory at the full path (the
// watcher's, once the test has closed its own).
std::vector<HANDLE> handlesOn(const std::string& full) {
    std::vector<HANDLE> found;
    for (std::uintptr_t value = 4; value < 0x4000; value += 4) {
        const auto handle = reinterpret_cast<HANDLE>(value);
        char path[MAX_PATH];
        const DWORD length = GetFinalPathNameByHandleA(handle, path, sizeof path, VOLUME_NAME_DOS);
        if (length == 0 || length >= sizeof path) continue;
        const char* named = std::strncmp(path, "\\\\?\\", 4) == 0 ? path + 4 : path;
        if (lstrcmpiA(named, full.c_str()) == 0) found.push_back(handle);
    }
    return found;
}

// Waits until the watcher holds a handle on each directory of the table,
// then a little more for its first reading of them to end.
void waitForTheWatches(const std::vector<std::string>& table) {
    for (const std::string& name : table) {
        const std::string full = fullPath("date\\" + name);
        for (DWORD start = GetTickCount(); handlesOn(full).empty() && GetTickCount() - start < 5000;) Sleep(5);
    }
    Sleep(100);
}

// The index knows the directories as the current directory resolved them
// when it read them; from another current directory every candidate is
// asked on disk, though the index has read the old tree.
TEST_F(DatedIndex, AnotherCurrentDirectoryIsAskedOnDisk) {
    makeDirectories("date\\180601");
    ASSERT_TRUE(writeMarkedFile("elsewhere\\date\\180601\\y.dat", "elsewhere y"));
    ASSERT_NO_FATAL_FAILURE(load());
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, kDays[0].number);
    EXPECT_EQ(routedReads("y.dat"), "(invalid handle)");
    waitForTheWatches({"180601"});
    ASSERT_TRUE(SetCurrentDirectoryA("elsewhere"));
    EXPECT_EQ(routedReads("y.dat"), "elsewhere y");
    ASSERT_TRUE(SetCurrentDirectoryA(".."));
    EXPECT_EQ(routedReads("y.dat"), "(invalid handle)");
}

// Changes the watcher cannot see through the watch of the directory they
// touch. Each row starts from date\180301\x.dat and an empty date\180601 (and
// the same tree under elsewhere\), read by the index; after the change
// date\180601 holds an x.dat, so an index still holding the old listing of
// 180601 would give 180301's copy.
struct OutsideChange {
    const char* label;
    void (*change)();
};

const OutsideChange kOutsideChanges[] = {
    {"a directory renamed away and made anew",
     [] {
         ASSERT_TRUE(MoveFileA("date\\180601", "date\\gone"));
         ASSERT_TRUE(writeMarkedFile("date\\180601\\x.dat", "new 180601"));
     }},
    {"two directories swapping names",
     [] {
         ASSERT_TRUE(MoveFileA("date\\180301", "date\\swap"));
         ASSERT_TRUE(MoveFileA("date\\180601", "date\\180301"));
         ASSERT_TRUE(MoveFileA("date\\swap", "date\\180601"));
         ASSERT_TRUE(writeMarkedFile("date\\180601\\x.dat", "swapped"));  // no name changes
     }},
    {"the date directory replaced",
     [] {
         ASSERT_TRUE(MoveFileA("date", "date-old"));
         ASSERT_TRUE(writeMarkedFile("date\\180301\\x.dat", "replaced 180301"));
         ASSERT_TRUE(writeMarkedFile("date\\180601\\x.dat", "replaced 180601"));
     }},
    {"a file added while the host stands in another directory with a date tree",
     [] {
         ASSERT_TRUE(SetCurrentDirectoryA("elsewhere"));
         ASSERT_TRUE(writeMarkedFile("..\\date\\180601\\x.dat", "new 180601"));
         Sleep(300);  // time for the watcher to read the change from here
         ASSERT_TRUE(SetCurrentDirectoryA(".."));
     }},
    {"the watch request cancelled from outside",
     [] {
         const std::vector<HANDLE> handles = handlesOn(fullPath("date\\180601"));
         ASSERT_FALSE(handles.empty());
         for (HANDLE handle : handles) CancelIoEx(handle, nullptr);
         Sleep(50);
         ASSERT_TRUE(writeMarkedFile("date\\180601\\x.dat", "new 180601"));
     }},
    {"a directory deleted and made anew",
     [] {
         removeTree("date\\180601");
         ASSERT_TRUE(writeMarkedFile("date\\180601\\x.dat", "new 180601"));
     }},
};

TEST_F(DatedIndex, ChangesOutsideTheWatchedDirectoriesAreSeen) {
    for (const OutsideChange& row : kOutsideChanges) {
        SCOPED_TRACE(row.label);
        for (const char* root : {"", "elsewhere\\"}) {
            ASSERT_TRUE(writeMarkedFile(std::string(root) + "date\\180301\\x.dat", std::string(root) + "180301"));
            makeDirectories(std::string(root) + "date\\180601");
        }
        const std::vector<std::string> table = listedDateDirectories();
        ASSERT_EQ(table.size(), 2u);
        ASSERT_NO_FATAL_FAILURE(load());
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, kDays[0].number);
        ASSERT_EQ(routedReads("x.dat"), "180301");
        waitForTheWatches(table);
        ASSERT_NO_FATAL_FAILURE(row.change());
        std::string expected;
        EXPECT_EQ(settledRoutedReads(table, "180701", "x.dat", &expected), expected);
        EXPECT_NE(expected, "180301");
        ASSERT_TRUE(FreeLibrary(dll.module));
        dll.module = nullptr;
        for (const char* tree : {"date", "date-old", "elsewhere"}) removeTree(tree);
    }
}

// Holds the directory at the full path open without sharing once the
// watcher has let its handle go after a cancellation of its watch from
// outside, so the watcher cannot open it again while the hold lasts. A
// watcher that opened it again first is cancelled again, a few times at most.
HANDLE holdAfterCancellingItsWatch(const std::string& full) {
    for (int round = 0; round < 3; ++round) {
        for (HANDLE handle : handlesOn(full)) CancelIoEx(handle, nullptr);
        for (DWORD start = GetTickCount(); GetTickCount() - start < 2000;) {
            HANDLE hold = CreateFileA(full.c_str(), FILE_LIST_DIRECTORY, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
            if (hold != INVALID_HANDLE_VALUE) return hold;
            Sleep(0);
        }
    }
    return INVALID_HANDLE_VALUE;
}

// A watch cancelled from outside leaves its directory not known from the
// moment the cancellation is seen: the first open after it asks the disk,
// before the directory is watched again.
TEST_F(DatedIndex, ACancelledWatchIsForgottenBeforeItIsWatchedAgain) {
    std::vector<std::string> table;
    ASSERT_NO_FATAL_FAILURE(loadWatchingAnOlderCopy(table));
    const std::string full = fullPath("date\\180601");
    ASSERT_FALSE(handlesOn(full).empty());
    const HANDLE hold = holdAfterCancellingItsWatch(full);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    EXPECT_EQ(handlesOn(full), std::vector<HANDLE>{hold});  // the watcher holds none
    ASSERT_TRUE(writeMarkedFile("date\\180601\\x.dat", "new 180601"));
    EXPECT_EQ(routedReads("x.dat"), "new 180601");
    // Let go, it is watched again and followed as before.
    CloseHandle(hold);
    for (DWORD start = GetTickCount(); handlesOn(full).empty() && GetTickCount() - start < 10000;) Sleep(20);
    EXPECT_FALSE(handlesOn(full).empty());
    ASSERT_TRUE(DeleteFileA("date\\180601\\x.dat"));
    std::string expected;
    EXPECT_EQ(settledRoutedReads(table, "180701", "x.dat", &expected), "180301");
}

// The process's private bytes (its committed memory of its own).
std::size_t privateBytes() {
    using Query = BOOL(WINAPI*)(HANDLE, PROCESS_MEMORY_COUNTERS*, DWORD);
    static const auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "K32GetProcessMemoryInfo")));
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (query == nullptr || !query(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PagefileUsage;
}

// A sync tool's or an editor's temporary files, each name once, with a
// temporary directory beside the date directories now and then: 200 rounds
// of 100 new names, each round read by the index (the last name of the round
// is routed to its copy, which an index that had not read it would miss) and
// removed again, leave the process's memory where it was.
TEST_F(DatedIndex, NamesComingAndGoingLeaveTheMemoryWhereItWas) {
    std::vector<std::string> table;
    ASSERT_NO_FATAL_FAILURE(loadWatchingAnOlderCopy(table));
    std::size_t before = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> paths;
        for (int n = 0; n < 100; ++n) {
            paths.push_back("date\\180601\\~tmp" + std::to_string(round) + "-" + std::to_string(n) + ".dat");
            ASSERT_TRUE(writeMarkedFile(paths.back(), "temporary"));
        }
        if (round % 10 == 0) ASSERT_TRUE(CreateDirectoryA("date\\~sync", nullptr));
        std::string expected;
        ASSERT_EQ(settledRoutedReads(table, "180701", paths.back().substr(12), &expected), "temporary")
            << "round " << round;
        for (const std::string& path : paths) ASSERT_TRUE(DeleteFileA(path.c_str())) << path;
        if (round % 10 == 0) ASSERT_TRUE(RemoveDirectoryA("date\\~sync"));
        if (round == 9) before = privateBytes();
    }
    const std::size_t after = privateBytes();
    ASSERT_GT(before, 0u);
    std::printf("private bytes after 10 rounds %zu, after 200 rounds %zu\n", before, after);
    EXPECT_LE(after, before + (1u << 20));
}

// Eight threads open through the routed function while a ninth adds and
// removes files in the same directories, around the threads' own files
// and below them; then the module unloads while its watcher runs.
constexpr int kOpeners = 8;

struct Opener {
    CreateFileFn routed;
    std::string request, marker;
    std::atomic<bool>* stop;
    int opens = 0, wrong = 0;
    std::string firstWrong;
};

DWORD WINAPI openUntilStopped(void* argument) {
    auto* opener = static_cast<Opener*>(argument);
    while (!opener->stop->load() || opener->opens < 300) {
        const std::string got =
            readAndClose(opener->routed(opener->request.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        ++opener->opens;
        if (got != opener->marker && opener->wrong++ == 0) opener->firstWrong = got;
    }
    return 0;
}

std::string directoryOfDay(int day) { return "date\\1806" + std::string(day < 10 ? "0" : "") + std::to_string(day); }

// The ninth thread: other names anywhere, and each opener's name in
// directories listed before the opener's own, where they change nothing of
// the answer.
struct Churn {
    std::vector<std::string> table;
    std::vector<std::size_t> openerPositions;  // of the openers with a dated file
    std::atomic<bool>* stop;
    int changes = 0;
};

DWORD WINAPI churn(void* argument) {
    auto* work = static_cast<Churn*>(argument);
    std::mt19937 random(9);
    while (!work->stop->load()) {
        std::string path;
        if (random() % 2) {
            path = "date\\" + work->table[random() % work->table.size()] + "\\churn" + std::to_string(random() % 20) +
                   ".dat";
        } else {
            const std::size_t t = random() % work->openerPositions.size();
            path = "date\\" + work->table[random() % work->openerPositions[t]] + "\\t" + std::to_string(t) + ".dat";
        }
        if (_access(path.c_str(), 0) == 0) DeleteFileA(path.c_str());
        else writeMarkedFile(path, "churned");
        ++work->changes;
    }
    return 0;
}

TEST_F(DatedIndex, EightThreadsOpenWhileANinthChangesFilesThenTheModuleUnloads) {
    std::atomic<bool> stop{false};
    std::vector<Opener> openers(kOpeners);
    for (int day = 1; day <= 30; ++day) makeDirectories(directoryOfDay(day));
    Churn churning{listedDateDirectories(), {}, &stop};
    ASSERT_EQ(churning.table.size(), 30u);
    for (int t = 0; t < kOpeners; ++t) {
        const std::string name = "t" + std::to_string(t) + ".dat";
        openers[t].request = "data\\" + name;
        openers[t].stop = &stop;
        if (t == kOpeners - 1) {
            openers[t].request = "data\\nowhere.dat";  // held by no directory
            openers[t].marker = "plain nowhere";
            ASSERT_TRUE(writeMarkedFile(openers[t].request, openers[t].marker));
            continue;
        }
        const std::size_t position = 8 + 3 * t;
        const std::string dir = "date\\" + churning.table[position];
        churning.openerPositions.push_back(position);
        openers[t].marker = "thread " + std::to_string(t) + " in " + dir;
        ASSERT_TRUE(writeMarkedFile(dir + "\\" + name, openers[t].marker));
        ASSERT_TRUE(writeMarkedFile("data\\" + name, "plain " + name));
    }
    ASSERT_NO_FATAL_FAILURE(load());
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, kDays[0].number);
    HANDLE threads[kOpeners + 1];
    for (int t = 0; t < kOpeners; ++t) {
        openers[t].routed = routedCreateFile;
        threads[t] = CreateThread(nullptr, 0, openUntilStopped, &openers[t], 0, nullptr);
        ASSERT_NE(threads[t], nullptr);
    }
    threads[kOpeners] = CreateThread(nullptr, 0, churn, &churning, 0, nullptr);
    ASSERT_NE(threads[kOpeners], nullptr);
    Sleep(1500);
    stop.store(true);
    ASSERT_EQ(WaitForMultipleObjects(kOpeners + 1, threads, TRUE, 30000), WAIT_OBJECT_0);
    for (int t = 0; t < kOpeners; ++t) {
        CloseHandle(threads[t]);
        EXPECT_EQ(openers[t].wrong, 0) << "thread " << t << " of " << openers[t].opens << " once got "
                                       << openers[t].firstWrong;
    }
    CloseHandle(threads[kOpeners]);
    EXPECT_GT(churning.changes, 100);

    // The module goes for good, and changes after it wake nothing of it.
    ASSERT_TRUE(FreeLibrary(dll.module));
    dll.module = nullptr;
    EXPECT_EQ(GetModuleHandleA("Tamrix.dll"), nullptr);
    for (int day = 1; day <= 30; ++day) writeMarkedFile(directoryOfDay(day) + "\\after.dat", "after");
    Sleep(200);
}

// Unloading at once after the first routed call, while the watcher thread
// is only starting, neither hangs nor leaves the thread behind in the
// module; a later load watches afresh.
TEST_F(DatedIndex, UnloadingWhileTheWatcherStartsIsClean) {
    for (int day = 1; day <= 30; ++day) ASSERT_TRUE(writeMarkedFile(directoryOfDay(day) + "\\x.dat", directoryOfDay(day)));
    const std::vector<std::string> table = listedDateDirectories();
    const std::string expected = plainWalkReads(table, "180701", "x.dat");
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        ASSERT_NO_FATAL_FAILURE(load());
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, kDays[0].number);
        EXPECT_EQ(routedReads("x.dat"), expected);
        if (round % 2) Sleep(round);
        ASSERT_TRUE(FreeLibrary(dll.module));
        dll.module = nullptr;
        ASSERT_EQ(GetModuleHandleA("Tamrix.dll"), nullptr);
    }
    ASSERT_NO_FATAL_FAILURE(load());
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, kDays[0].number);
    EXPECT_EQ(routedReads("x.dat"), expected);
    ASSERT_TRUE(writeMarkedFile(directoryOfDay(30) + "\\new.dat", "new"));
    std::string settled;
    EXPECT_EQ(settledRoutedReads(table, "180701", "new.dat", &settled), "new");
}

}  // namespace
