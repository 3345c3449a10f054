// How long a routed CreateFileA takes through the host's import slot against
// a plain CreateFileA of the same file, with 1, 30 and 1024 date directories:
// the file in the directory the walk meets first (the newest qualifying one
// when the listing is sorted) and in none. Run by hand under Wine (make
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

bool timeTable(int count) {
    char name[32];
    std::snprintf(name, sizeof name, "dated-timing-%d", count);
    ScratchDirectory scratch(name);
    if (!scratch.entered()) return false;
    for (const std::string& dir : dateNames(count)) makeDirectories("date\\" + dir);
    const std::vector<std::string> order = listedDateDirectories();
    if (static_cast<int>(order.size()) != count) return false;
    bool sorted = true;
    for (std::size_t i = 1; i < order.size(); ++i) sorted = sorted && order[i - 1] < order[i];
    const std::string hit = "date\\" + order.back() + "\\x.dat";
    if (!writeMarkedFile(hit, "dated") || !writeMarkedFile("data\\x.dat", "plain") ||
        !writeMarkedFile("data\\y.dat", "plain"))
        return false;

    prepareStandInHost();
    fillHostImportSlots();
    if (!writeTamrixIni("")) return false;
    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    if (!module) return false;
    if (readAndClose(createFileThroughSlot("data\\x.dat")) != "dated") {
        std::fprintf(stderr, "the routed open did not reach %s\n", hit.c_str());
        FreeLibrary(module);
        return false;
    }

    waitUntilRoutedIsFast([] { openAndClose(plainOpen("data\\y.dat")); },
                          [] { openAndClose(createFileThroughSlot("data\\y.dat")); });
    const PairTiming hitTiming = timePairs(kPairs, [&] { openAndClose(plainOpen(hit)); },
                                           [] { openAndClose(createFileThroughSlot("data\\x.dat")); });
    const PairTiming missTiming = timePairs(kPairs, [] { openAndClose(plainOpen("data\\y.dat")); },
                                            [] { openAndClose(createFileThroughSlot("data\\y.dat")); });
    FreeLibrary(module);

    std::printf("%4d date directories (listing %s):\n", count, sorted ? "sorted" : "not sorted");
    std::printf("  file in the first directory met: routed %8.2f us, plain %6.2f us, ratio %.3f\n", hitTiming.routed,
                hitTiming.plain, hitTiming.ratio);
    std::printf("  file in no directory:            routed %8.2f us, plain %6.2f us, ratio %.3f\n", missTiming.routed,
                missTiming.plain, missTiming.ratio);
    return true;
}

}  // namespace

int main() {
    std::printf("CreateFileA of an existing file and CloseHandle, routed through the host's slot against plain "
                "(medians of %d back-to-back pairs)\n",
                kPairs);
    for (int count : {1, 30, 1024}) {
        if (!timeTable(count)) {
            std::fprintf(stderr, "timing with %d date directories failed\n", count);
            return 1;
        }
    }
    return 0;
}
