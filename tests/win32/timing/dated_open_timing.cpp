// How long a routed CreateFileA takes through the host's import slot against
// a plain CreateFileA of the same file, with 1, 30 and 1024 date directories:
// the file in the directory the walk meets first (the newest qualifying one
// when the listing is sorted) and in none. Then, with 30 directories, the
// same for each [System] Log (with Log 2 every request already logged), and
// for an earlier build of the DLL when one is named on the command line, so
// that their ratios are compared in one run. Run by hand under Wine (make
// bench); it prints its figures and judges nothing.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"
#include "win32/timing/pair_timing.h"

namespace {

// Directory names of consecutive days from 1 January 1915 on, all before the
// default campaign day (1 July 1918) even at 1024 of them.
std::vector<std::string> dateNames(int count) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::string> names;
    int year = 1915, month = 1, day = 1;
    while (static_cast<int>(names.size()) < count) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d%02d%02d", year - 1900, month, day);
        names.push_back(name);
        const int length = kDays[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
        if (++day > length) {
            day = 1;
            if (++month > 12) month = 1, ++year;
        }
    }
    return names;
}

constexpr int kPairs = 3000;

void openAndClose(HANDLE handle) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

HANDLE plainOpen(const std::string& path) {
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Lays out count directories with x.dat in the last listed; false when the
// listing is not as made.
bool layOut(int count, bool* sorted, std::string* hit) {
    for (const std::string& dir : dateNames(count)) makeDirectories("date\\" + dir);
    const std::vector<std::string> order = listedDateDirectories();
    if (static_cast<int>(order.size()) != count) return false;
    *sorted = true;
    for (std::size_t i = 1; i < order.size(); ++i) *sorted = *sorted && order[i - 1] < order[i];
    *hit = "date\\" + order.back() + "\\x.dat";
    return writeMarkedFile(*hit, "dated") && writeMarkedFile("data\\x.dat", "plain") &&
           writeMarkedFile("data\\y.dat", "plain");
}

struct Opens {
    PairTiming hit, miss;
};

// The DLL loaded with these settings, then routed against plain opens of a
// file with a dated copy and of one without.
bool timeOpens(const char* dll, const char* settings, const std::string& hit, Opens* opens) {
    prepareStandInHost();
    fillHostImportSlots();
    if (!writeTamrixIni(settings)) return false;
    HMODULE module = LoadLibraryA(dll);
    writeTamrixIni("");
    if (!module) return false;
    if (readAndClose(createFileThroughSlot("data\\x.dat")) != "dated") {
        std::fprintf(stderr, "the routed open did not reach %s\n", hit.c_str());
        FreeLibrary(module);
        return false;
    }
    waitUntilRoutedIsFast([] { openAndClose(plainOpen("data\\y.dat")); },
                          [] { openAndClose(createFileThroughSlot("data\\y.dat")); });
    opens->hit = timePairs(kPairs, [&] { openAndClose(plainOpen(hit)); },
                           [] { openAndClose(createFileThroughSlot("data\\x.dat")); });
    opens->miss = timePairs(kPairs, [] { openAndClose(plainOpen("data\\y.dat")); },
                            [] { openAndClose(createFileThroughSlot("data\\y.dat")); });
    FreeLibrary(module);
    return true;
}

bool timeTable(int count) {
    char name[32];
    std::snprintf(name, sizeof name, "dated-timing-%d", count);
    ScratchDirectory scratch(name);
    bool sorted = false;
    std::string hit;
    Opens opens;
    if (!scratch.entered() || !layOut(count, &sorted, &hit) || !timeOpens(TAMRIX_DLL_PATH, "", hit, &opens))
        return false;
    std::printf("%4d date directories (listing %s):\n", count, sorted ? "sorted" : "not sorted");
    std::printf("  file in the first directory met: routed %8.2f us, plain %6.2f us, ratio %.3f\n", opens.hit.routed,
                opens.hit.plain, opens.hit.ratio);
    std::printf("  file in no directory:            routed %8.2f us, plain %6.2f us, ratio %.3f\n", opens.miss.routed,
                opens.miss.plain, opens.miss.ratio);
    return true;
}

// Each Log setting (and an earlier build) over the same 30 directories.
bool timeLogSettings(const char* earlier) {
    ScratchDirectory scratch("dated-timing-log");
    bool sorted = false;
    std::string hit;
    if (!scratch.entered() || !layOut(30, &sorted, &hit)) return false;
    struct Run {
        const char* what;
        const char* dll;
        const char* settings;
        Opens opens;
    } runs[] = {
        {"earlier build", earlier, ""},
        {"Log=0", TAMRIX_DLL_PATH, "[System]\nLog=0\n"},
        {"Log=1", TAMRIX_DLL_PATH, "[System]\nLog=1\n"},
        {"Log=2", TAMRIX_DLL_PATH, "[System]\nLog=2\n"},
    };
    std::printf("30 date directories, routed against plain by [System] Log (Log 2: every request already logged):\n");
    for (Run& run : runs) {
        if (run.dll == nullptr) continue;
        if (!timeOpens(run.dll, run.settings, hit, &run.opens)) return false;
        std::printf("  %-13s  dated copy: ratio %.3f (routed %6.2f us)   no copy: ratio %.3f (routed %6.2f us)\n",
                    run.what, run.opens.hit.ratio, run.opens.hit.routed, run.opens.miss.ratio,
                    run.opens.miss.routed);
    }
    const Opens& log1 = runs[2].opens;
    const Opens& log2 = runs[3].opens;
    std::printf("  Log=2 against Log=1, routed-to-plain ratio over ratio: dated copy %.3f, no copy %.3f\n",
                log2.hit.ratio / log1.hit.ratio, log2.miss.ratio / log1.miss.ratio);
    if (earlier != nullptr) {
        const Opens& before = runs[0].opens;
        for (int i = 1; i <= 2; ++i)
            std::printf("  %s against the earlier build, ratio over ratio: dated copy %.3f, no copy %.3f\n",
                        runs[i].what, runs[i].opens.hit.ratio / before.hit.ratio,
                        runs[i].opens.miss.ratio / before.miss.ratio);
    }
    return true;
}

}  // namespace

// An optional argument: the path of an earlier build of Tamrix.dll to compare with.
int main(int argc, char** argv) {
    std::printf("CreateFileA of an existing file and CloseHandle, routed through the host's slot against plain "
                "(medians of %d back-to-back pairs)\n",
                kPairs);
    for (int count : {1, 30, 1024}) {
        if (!timeTable(count)) {
            std::fprintf(stderr, "timing with %d date directories failed\n", count);
            return 1;
        }
    }
    if (!timeLogSettings(argc > 1 ? argv[1] : nullptr)) {
        std::fprintf(stderr, "timing by Log setting failed\n");
        return 1;
    }
    return 0;
}
