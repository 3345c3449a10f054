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
#include <vector>

#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"
#include "win32/timing/pair_timing.h"

namespace {

constexpr std::int32_t k1July1918 = 2421775;  // date string 180701
constexpr int kPairs = 4000;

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

// Appends the ratios of the newest, older and none cases to *summary.
void timeTree(const std::string& root, int directories, std::vector<double>* summary) {
    const std::string tree = root + "\\t" + std::to_string(directories);
    if (!SetCurrentDirectoryA(tree.c_str())) {
        std::fprintf(stderr, "no tree at %s\n", tree.c_str());
        return;
    }
    prepareStandInHost();
    fillHostImportSlots();  // the routed calls go through the kernel's functions, as in the host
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
    for (const auto& c : cases) {
        const char* plainPath = c.plainPath.c_str();
        const char* request = c.request.c_str();
        const PairTiming t =
            timePairs(kPairs, [&] { openAndClose(plain, plainPath); }, [&] { openAndClose(routed, request); });
        std::printf("     file in %-6s: plain %6.1f us, routed %6.1f us (medians), ratio %.3f (median of %d pairs)\n",
                    c.label, t.plain, t.routed, t.ratio, kPairs);
        summary->push_back(t.ratio);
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
    std::printf("Routed against plain CreateFileA + CloseHandle, median of %d back-to-back pairs:\n", kPairs);
    std::printf("  directories   hit (newest)   hit (oldest)   miss\n");
    for (int i = 0; i < 3; ++i) {
        if (ratios[i].size() != 3) continue;
        std::printf("  %11d   %12.3f   %12.3f   %4.3f\n", counts[i], ratios[i][0], ratios[i][1], ratios[i][2]);
    }
    return 0;
}
