// How long a routed open takes against a plain CreateFileA + CloseHandle of
// the same file, at 1, 30 and 1024 date directories of 200 files each, for
// a file in the newest directory before the campaign date, in the oldest,
// and in none; and what the index of the directories costs: the time from
// the first routed call until every directory is read, the memory that
// takes, and how soon a new file is seen. Run by hand under Wine (make
// bench) over the tree that scripts/bench-date-tree lays out; it prints its
// figures and judges nothing.
#include <windows.h>
#include <psapi.h>

#include <io.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "win32/stand_in_host.h"

namespace {

constexpr std::int32_t k1July1918 = 2421775;  // date string 180701
constexpr int kOpens = 1000;
constexpr int kRounds = 11;

using CreateFileFn = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

double seconds() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

bool openAndClose(CreateFileFn open, const char* path) {
    HANDLE handle = open(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

// Microseconds an open and close take, each the best of kRounds rounds;
// the two are timed in turns, so that a busy machine weighs on both alike.
struct PairTiming {
    double plain, routed;
};
PairTiming timePair(CreateFileFn plain, const char* plainPath, CreateFileFn routed, const char* request) {
    PairTiming best{1e30, 1e30};
    for (int round = 0; round < kRounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            const double start = seconds();
            for (int i = 0; i < kOpens; ++i) openAndClose(which ? routed : plain, which ? request : plainPath);
            const double each = (seconds() - start) * 1e6 / kOpens;
            double& kept = which ? best.routed : best.plain;
            if (each < kept) kept = each;
        }
    }
    return best;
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

void timeTree(const std::string& root, int directories) {
    const std::string tree = root + "\\t" + std::to_string(directories);
    if (!SetCurrentDirectoryA(tree.c_str())) {
        std::fprintf(stderr, "no tree at %s\n", tree.c_str());
        return;
    }
    prepareStandInHost();
    writeTamrixIni("");
    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    if (!module) {
        std::fprintf(stderr, "cannot load %s\n", TAMRIX_DLL_PATH);
        return;
    }
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, k1July1918);
    const auto routed = reinterpret_cast<CreateFileFn>(GetProcAddress(module, "RoutedCreateFileA"));
    const CreateFileFn plain = CreateFileA;

    // The first routed call starts the watcher; until a directory is read
    // its candidates are asked on disk, so a name no directory holds is
    // slow until every directory is read.
    double plainNone = 1e30;
    for (int i = 0; i < 200; ++i) {
        const double callStart = seconds();
        openAndClose(plain, "data\\none.dat");
        if (seconds() - callStart < plainNone) plainNone = seconds() - callStart;
    }
    const std::size_t before = workingSet();
    const double start = seconds();
    openAndClose(routed, "data\\none.dat");
    const double firstCall = seconds() - start;
    for (int fast = 0; fast < 20 && seconds() - start < 60;) {
        const double callStart = seconds();
        openAndClose(routed, "data\\none.dat");
        fast = seconds() - callStart < 3 * plainNone ? fast + 1 : 0;
    }
    const double ready = seconds() - start;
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
    for (const auto& c : cases) {
        const PairTiming t = timePair(plain, c.plainPath.c_str(), routed, c.request.c_str());
        // What no routing can go below for a held file: its one readability
        // test, then the open of it.
        double floor = 1e30;
        for (int round = 0; round < kRounds; ++round) {
            const double floorStart = seconds();
            for (int i = 0; i < kOpens; ++i) {
                _access(c.plainPath.c_str(), 4);
                openAndClose(plain, c.plainPath.c_str());
            }
            const double each = (seconds() - floorStart) * 1e6 / kOpens;
            if (each < floor) floor = each;
        }
        std::printf("     file in %-6s: plain %6.1f us, routed %6.1f us, ratio %.2f (_access + plain %6.1f us, %.2f)\n",
                    c.label, t.plain, t.routed, t.routed / t.plain, floor, floor / t.plain);
    }

    // A new file in a directory, and the time until a routed open takes it.
    const std::string fresh = "date\\" + directoryName(directories / 2) + "\\fresh.dat";
    const double made = seconds();
    HANDLE file = CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    while (seconds() - made < 10 && !openAndClose(routed, "data\\fresh.dat")) {
    }
    std::printf("     a new file is routed %.2f ms after its creation began\n", (seconds() - made) * 1e3);
    DeleteFileA(fresh.c_str());

    FreeLibrary(module);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dated_index_timing <tree made by scripts/bench-date-tree>\n");
        return 1;
    }
    char root[MAX_PATH];
    if (GetFullPathNameA(argv[1], sizeof root, root, nullptr) == 0) return 1;
    for (int directories : {1, 30, 1024}) timeTree(root, directories);
    return 0;
}
