// How long a routed open takes against a plain CreateFileA + CloseHandle of
// the same file, and against the literal walk that the index of the
// directories' contents replaces (a readability test of the copy in every
// directory up to the campaign date, then the open of the last found:
// tests/dated/forward_walk.h on disk), at 1, 30 and 1024 date directories
// of 200 files each, for a file in the newest directory before the campaign
// date, in the oldest, and in none; the first routed open after the module's
// start-up against the literal walk's first; and what the index costs: the
// time from the first routed call until every directory is read, the memory
// that takes, and how soon a new file is seen. Run by hand under Wine (make
// bench) over the tree that scripts/bench-date-tree lays out; it prints its
// figures and judges nothing.
#include <windows.h>
#include <psapi.h>

#include <io.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "dated/forward_walk.h"
#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"
#include "win32/timing/pair_timing.h"

namespace {

constexpr std::int32_t k1July1918 = 2421775;  // date string 180701
constexpr int kPairs = 4000;
constexpr char kDateString[] = "180701";
// Rounds of the first open after start-up: each loads the module afresh.
constexpr int kFirstOpenRounds = 9;

// The walk that the index replaces: every directory up to the campaign
// date asked on disk for the file, then the last that holds it opened (or
// the requested path), as the module once did at every call.
bool literalOpenAndClose(const std::vector<std::string>& table, const char* request) {
    const std::string chosen = forwardWalkTesting(
        kDateString, table, [](const std::string& candidate) { return _access(candidate.c_str(), 4) == 0; }, request);
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (chosen != "(none)")
        handle = CreateFileA(chosen.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        handle = CreateFileA(request, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

// The table as start-up lists it.
std::vector<std::string> dateTable() {
    std::vector<std::string> table;
    for (const std::string& name : listedDateDirectories()) table.push_back("date\\" + name);
    return table;
}

bool openAndClose(CreateFileFn open, const char* path) {
    HANDLE handle = open(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

// The process's working set (Wine reports no private bytes).
std::size_t workingSet() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters.WorkingSetSize;
}

std::string directoryName(int position) {
    char name[16];
    std::snprintf(name, sizeof name, "1%05d", position);
    return name;
}

// The module loaded afresh into the stand-in host, at the campaign date.
HMODULE loadModule() {
    prepareStandInHost();
    fillHostImportSlots();  // the routed calls go through the kernel's functions, as in the host
    writeTamrixIni("");
    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    if (!module) {
        std::fprintf(stderr, "cannot load %s\n", TAMRIX_DLL_PATH);
        return nullptr;
    }
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, k1July1918);
    return module;
}

CreateFileFn routedOf(HMODULE module) {
    return reinterpret_cast<CreateFileFn>(GetProcAddress(module, "RoutedCreateFileA"));
}

// The first routed open after start-up (which starts the index's watcher)
// against the literal walk's first, each after a load of its own, in
// back-to-back pairs in turns which goes first; the median ratio.
void timeFirstOpens(const std::vector<std::string>& table, const char* request, int rounds) {
    std::vector<double> routedTimes, literalTimes, ratios;
    for (int round = 0; round < rounds; ++round) {
        double taken[2];
        for (int step = 0; step < 2; ++step) {
            const int which = (round + step) % 2;
            HMODULE module = loadModule();
            if (!module) return;
            const CreateFileFn routed = routedOf(module);
            const double start = secondsNow();
            if (which) openAndClose(routed, request);
            else literalOpenAndClose(table, request);
            taken[which] = (secondsNow() - start) * 1e6;
            FreeLibrary(module);
        }
        literalTimes.push_back(taken[0]);
        routedTimes.push_back(taken[1]);
        ratios.push_back(taken[1] / taken[0]);
    }
    std::printf("     first open of %-16s after start-up: routed %7.0f us, literal walk %7.0f us (medians), "
                "ratio %.3f (median of %d pairs)\n",
                request, median(routedTimes), median(literalTimes), median(ratios), rounds);
}

DWORD WINAPI signalRunning(void* event) {
    SetEvent(static_cast<HANDLE>(event));
    return 0;
}

// What the first routed open spends on starting the index's watcher: a
// thread created and waited for until it runs, with the module loaded (it
// too is told of the new thread), the median of rounds.
void timeThreadStart(int rounds) {
    HMODULE module = loadModule();
    if (!module) return;
    std::vector<double> taken;
    for (int round = 0; round < rounds; ++round) {
        HANDLE running = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        const double start = secondsNow();
        HANDLE thread = CreateThread(nullptr, 64 * 1024, signalRunning, running, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                     nullptr);
        WaitForSingleObject(running, 5000);
        taken.push_back((secondsNow() - start) * 1e6);
        WaitForSingleObject(thread, 5000);
        CloseHandle(thread);
        CloseHandle(running);
    }
    FreeLibrary(module);
    std::printf("     a thread started and waited for until it runs, as the first routed open starts the watcher: "
                "%.0f us (median of %d)\n",
                median(taken), rounds);
}

// Appends the ratios of the newest, older and none cases to *summary.
void timeTree(const std::string& root, int directories, std::vector<double>* summary) {
    const std::string tree = root + "\\t" + std::to_string(directories);
    if (!SetCurrentDirectoryA(tree.c_str())) {
        std::fprintf(stderr, "no tree at %s\n", tree.c_str());
        return;
    }
    const std::vector<std::string> table = dateTable();
    HMODULE module = loadModule();
    if (!module) return;
    const CreateFileFn routed = routedOf(module);
    const CreateFileFn plain = CreateFileA;

    // The first routed call starts the watcher; until a directory is read
    // its candidates are asked on disk, so a name no directory holds is
    // slow until every directory is read.
    const std::size_t before = workingSet();
    const double start = secondsNow();
    openAndClose(routed, "data\\none.dat");
    const double firstCall = secondsNow() - start;
    waitUntilRoutedIsFast([&] { openAndClose(plain, "data\\none.dat"); },
                          [&] { openAndClose(routed, "data\\none.dat"); });
    const double ready = secondsNow() - start;
    const std::size_t after = workingSet();
    std::printf("%4d directories of 200 files: first routed call %.2f ms, index read after %.0f ms, "
                "working set +%.0f KiB\n",
                directories, firstCall * 1e3, ready * 1e3, (after - before) / 1024.0);

    const struct {
        const char* label;
        std::string plainPath, request;
    } cases[] = {
        {"newest", "date\\" + directoryName(directories - 1) + "\\newest.dat", "data\\newest.dat"},
        {"older", "date\\" + directoryName(0) + "\\older.dat", "data\\older.dat"},
        {"none", "data\\none.dat", "data\\none.dat"},
    };
    // The literal walk asks every directory: fewer pairs where there are many.
    const int literalPairs = std::max(11, kPairs / directories);
    for (const auto& c : cases) {
        const char* plainPath = c.plainPath.c_str();
        const char* request = c.request.c_str();
        const PairTiming t =
            timePairs(kPairs, [&] { openAndClose(plain, plainPath); }, [&] { openAndClose(routed, request); });
        const PairTiming walk = timePairs(literalPairs, [&] { literalOpenAndClose(table, request); },
                                          [&] { openAndClose(routed, request); });
        std::printf("     file in %-6s: plain %6.1f us, routed %6.1f us (medians), ratio %.3f (median of %d pairs); "
                    "literal walk %8.1f us, routed/literal %.3g (median of %d pairs)\n",
                    c.label, t.plain, t.routed, t.ratio, kPairs, walk.plain, walk.ratio, literalPairs);
        summary->push_back(t.ratio);
        summary->push_back(walk.ratio);
    }
    // What a hit cost while it tested the copy before opening it.
    const char* newest = cases[0].plainPath.c_str();
    const PairTiming tested = timePairs(kPairs, [&] { openAndClose(plain, newest); }, [&] {
        _access(newest, 4);
        openAndClose(plain, newest);
    });
    std::printf("     a readability test and then the open of the newest, against the open alone: ratio %.3f\n",
                tested.ratio);

    // A new file in a directory, and the time until a routed open takes it.
    const std::string fresh = "date\\" + directoryName(directories / 2) + "\\fresh.dat";
    const double made = secondsNow();
    HANDLE file = CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    while (secondsNow() - made < 10 && !openAndClose(routed, "data\\fresh.dat")) {
    }
    std::printf("     a new file is routed %.2f ms after its creation began\n", (secondsNow() - made) * 1e3);
    DeleteFileA(fresh.c_str());
    FreeLibrary(module);

    for (const auto& c : cases) timeFirstOpens(table, c.request.c_str(), directories > 30 ? 5 : kFirstOpenRounds);
    timeThreadStart(kFirstOpenRounds);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dated_index_timing <tree made by scripts/bench-date-tree>\n");
        return 1;
    }
    char root[MAX_PATH];
    if (GetFullPathNameA(argv[1], sizeof root, root, nullptr) == 0) return 1;
    const int counts[] = {1, 30, 1024};
    std::vector<double> ratios[3];
    for (int i = 0; i < 3; ++i) timeTree(root, counts[i], &ratios[i]);
    std::printf("Routed against plain CreateFileA + CloseHandle and against the literal walk, medians of "
                "back-to-back pairs:\n");
    std::printf("  directories   hit (newest)      hit (oldest)      miss\n");
    std::printf("                plain  literal    plain  literal    plain  literal\n");
    for (int i = 0; i < 3; ++i) {
        if (ratios[i].size() != 6) continue;
        std::printf("  %11d   %5.3f  %7.2g    %5.3f  %7.2g    %5.3f  %7.2g\n", counts[i], ratios[i][0], ratios[i][1],
                    ratios[i][2], ratios[i][3], ratios[i][4], ratios[i][5]);
    }
    return 0;
}
