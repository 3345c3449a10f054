// How long one motion step takes through the host's patched stub, against the
// same stub with an empty stdcall handler behind it. Run by hand under Wine;
// it prints its figures and judges nothing.
//
// The step's cost moves from one moment to the next on a shared machine (a
// neighbour on the same core slows floating-point work), so the figure is
// the median of many pairs, each pair timing the step and the empty handler
// one right after the other, in alternating order.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "win32/stand_in_host.h"

namespace {

constexpr int kStepsPerTiming = 200000;
constexpr int kPairs = 21;

// A stub of the motion site's shape in free image space, calling nothing.
constexpr HostAddr kEmptyStub = 0x980000;

extern "C" __attribute__((stdcall, noinline)) void emptyHandler(std::uint32_t, std::uint32_t) {}

void writeEmptyStub() {
    const auto handler = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&emptyHandler));
    const std::uint8_t code[] = {0x54, 0x56, 0xB8, static_cast<std::uint8_t>(handler),
                                 static_cast<std::uint8_t>(handler >> 8), static_cast<std::uint8_t>(handler >> 16),
                                 static_cast<std::uint8_t>(handler >> 24), 0xFF, 0xD0, 0x90, 0x90, 0x90, 0x90,
                                 0x90, 0x90, 0x90, 0xC3};
    std::memcpy(reinterpret_cast<void*>(std::uintptr_t{kEmptyStub}), code, sizeof code);
    FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(std::uintptr_t{kEmptyStub}), sizeof code);
}

double now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Nanoseconds for one entry of the site, over kStepsPerTiming entries.
double nsPerEntry(HostAddr site) {
    HostSiteEntry entry = siteEntry(site, kMotionContext, 0, 1.0f / 30.0f, 8000.0f);
    const double start = now();
    for (int i = 0; i < kStepsPerTiming; ++i) {
        setBody(0.0f, 0.0f, 0.0f);
        enterHostSite(&entry);
    }
    return (now() - start) * 1e9 / kStepsPerTiming;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

}  // namespace

int main() {
    prepareStandInHost();
    if (!writeTamrixIni("[Engine]\nType=2\n[Wind]\nVelocity=20\nAngle=30\n")) return 1;
    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    writeTamrixIni("");
    if (!module) {
        std::fprintf(stderr, "cannot load %s\n", TAMRIX_DLL_PATH);
        return 1;
    }
    HostSiteEntry creation = siteEntry(kAircraftSite, 0, 0);
    enterHostSite(&creation);
    setPlayerAltitude(8000.0f);
    setHostClockMs(500);  // the wear check is not due: the usual step
    writeEmptyStub();

    nsPerEntry(kMotionSite);  // warm both paths up
    nsPerEntry(kEmptyStub);
    std::vector<double> step, empty, ratio;
    for (int pair = 0; pair < kPairs; ++pair) {
        double s, e;
        if (pair % 2 == 0) {
            s = nsPerEntry(kMotionSite);
            e = nsPerEntry(kEmptyStub);
        } else {
            e = nsPerEntry(kEmptyStub);
            s = nsPerEntry(kMotionSite);
        }
        step.push_back(s);
        empty.push_back(e);
        ratio.push_back(s / e);
    }
    std::printf("motion step through the stub: %.1f ns a step (median of %d timings of %d steps)\n", median(step),
                kPairs, kStepsPerTiming);
    std::printf("empty stdcall handler through the same stub: %.1f ns a call (median of %d timings)\n", median(empty),
                kPairs);
    std::printf("motion step / empty handler: %.2f (median of %d back-to-back pairs; lowest %.2f, highest %.2f)\n",
                median(ratio), kPairs, *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()));
    FreeLibrary(module);
    return 0;
}
