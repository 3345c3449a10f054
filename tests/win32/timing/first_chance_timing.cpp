// What a fault the game catches in its own code costs with Tamrix.dll's
// crash handlers in place, against the same without the module. Run by hand
// under Wine (make bench); it prints its figures and judges nothing.
//
// The module's vectored handler sees every exception of the process first
// and must pass over one that is not its own for next to nothing. The
// figure is the median of rounds, each timing a batch of caught faults
// without the module and one with it (loaded with Log 1 between the two,
// unloaded after), in alternating order.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "win32/stand_in_host.h"

extern "C" int catchFaults(void (*fn)(void*), void* arg);

namespace {

constexpr int kFaultsPerTiming = 2000;
constexpr int kRounds = 21;

__attribute__((noinline)) void faultInHostCode(void*) { *reinterpret_cast<volatile int*>(std::uintptr_t{16}) = 1; }

double now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Microseconds for one access violation in the game's code that the game's
// own frame catches.
double usPerCaughtFault() {
    const double start = now();
    for (int i = 0; i < kFaultsPerTiming; ++i)
        if (catchFaults(faultInHostCode, nullptr) != 1) ExitProcess(3);
    return (now() - start) * 1e6 / kFaultsPerTiming;
}

// The same for a fault in the module's own code (the motion hook with a body
// pointer that points nowhere), seen again and again at one site: counted,
// not composed again.
void faultInHook(void*) {
    hostWrite<HostAddr>(kMotionContext + kMotionBodyState, 0xDEAD0000);
    HostSiteEntry entry = siteEntry(kMotionSite, kMotionContext, 0, 1.0f / 30.0f, 1000.0f);
    enterHostSite(&entry);
}

double usPerRepeatedModuleFault() {
    const double start = now();
    for (int i = 0; i < kFaultsPerTiming; ++i)
        if (catchFaults(faultInHook, nullptr) != 1) ExitProcess(4);
    return (now() - start) * 1e6 / kFaultsPerTiming;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double withModule() {
    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    if (module == nullptr) ExitProcess(2);
    const double us = usPerCaughtFault();
    FreeLibrary(module);
    return us;
}

}  // namespace

int main() {
    SetErrorMode(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    prepareStandInHost();
    layOutBody();
    if (!writeTamrixIni("[System]\nLog=1\n")) return 1;
    usPerCaughtFault();  // warm up
    withModule();
    std::vector<double> without, with, ratio;
    for (int round = 0; round < kRounds; ++round) {
        double a, b;
        if (round % 2 == 0) {
            a = usPerCaughtFault();
            b = withModule();
        } else {
            b = withModule();
            a = usPerCaughtFault();
        }
        without.push_back(a);
        with.push_back(b);
        ratio.push_back(b / a);
    }
    std::printf("a caught access violation in the game's code (first chance, the game's own frame handles it):\n");
    std::printf("  without Tamrix.dll: %.2f us a fault (median of %d timings of %d faults)\n", median(without),
                kRounds, kFaultsPerTiming);
    std::printf("  with Tamrix.dll's crash handlers (Log 1): %.2f us a fault\n", median(with));
    std::printf("  with / without: %.3f (median of %d rounds; lowest %.3f, highest %.3f)\n", median(ratio), kRounds,
                *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    if (module == nullptr) return 2;
    std::vector<double> repeated, foreign;
    for (int round = 0; round < kRounds; ++round) {
        repeated.push_back(usPerRepeatedModuleFault());
        foreign.push_back(usPerCaughtFault());
    }
    std::printf("a caught fault in the module's own code, again and again at one site (its block written once):\n");
    std::printf("  %.2f us a fault, against %.2f us for one in the game's code in the same rounds\n", median(repeated),
                median(foreign));
    FreeLibrary(module);
    return 0;
}
