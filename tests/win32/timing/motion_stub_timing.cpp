// How long one motion step takes through the host's patched stub, against the
// same stub with an empty stdcall handler behind it. Run by hand under Wine;
// it prints its figures and judges nothing.
//
// The step's cost moves from one moment to the next on a shared machine (a
// neighbour on the same core slows floating-point work), so the figure is
// the median of many pairs, each pair timing the step and the empty handler
// one right after the other, in alternating order. Engine types 2 and 4 (the
// fixed-air rotary and the stationary routine), each with the player's
// altitude constant and changing at every step.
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

// Nanoseconds for one entry of the site, over kStepsPerTiming entries. The
// player's altitude stays where it is, as while the host steps every other
// body, or changes at every entry, as it never does twice in a row in the
// host (a remembered atmosphere is then no help).
double nsPerEntry(HostAddr site, bool altitudeChanges) {
    HostSiteEntry entry = siteEntry(site, kMotionContext, 0, 1.0f / 30.0f, 8000.0f);
    const double start = now();
    for (int i = 0; i < kStepsPerTiming; ++i) {
        setBody(0.0f, 0.0f, 0.0f);
        if (altitudeChanges) setPlayerAltitude((i & 1) != 0 ? 8000.0f : 8001.0f);
        enterHostSite(&entry);
    }
    return (now() - start) * 1e9 / kStepsPerTiming;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The median figures of kPairs back-to-back pairs, each timing the step and
// the empty handler one right after the other, in alternating order.
void reportPairs(const char* what, bool altitudeChanges) {
    nsPerEntry(kMotionSite, altitudeChanges);  // warm both paths up
    nsPerEntry(kEmptyStub, altitudeChanges);
    std::vector<double> step, empty, ratio;
    for (int pair = 0; pair < kPairs; ++pair) {
        double s, e;
        if (pair % 2 == 0) {
            s = nsPerEntry(kMotionSite, altitudeChanges);
            e = nsPerEntry(kEmptyStub, altitudeChanges);
        } else {
            e = nsPerEntry(kEmptyStub, altitudeChanges);
            s = nsPerEntry(kMotionSite, altitudeChanges);
        }
        step.push_back(s);
        empty.push_back(e);
        ratio.push_back(s / e);
    }
    std::printf("%s:\n", what);
    std::printf("  motion step through the stub: %.1f ns a step (median of %d timings of %d steps)\n", median(step),
                kPairs, kStepsPerTiming);
    std::printf("  empty stdcall handler through the same stub: %.1f ns a call (median of %d timings)\n",
                median(empty), kPairs);
    std::printf("  motion step / empty handler: %.2f (median of %d back-to-back pairs; lowest %.2f, highest %.2f)\n",
                median(ratio), kPairs, *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()));
}

// Loads the DLL with the settings, creates the player's aircraft at 8000
// feet and times its step at a constant and at a changing altitude.
bool reportEngine(const char* settings, const char* what, float airLever) {
    prepareStandInHost();
    if (!writeTamrixIni(settings)) return false;
    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    writeTamrixIni("");
    if (!module) {
        std::fprintf(stderr, "cannot load %s\n", TAMRIX_DLL_PATH);
        return false;
    }
    HostSiteEntry creation = siteEntry(kAircraftSite, 0, 0);
    enterHostSite(&creation);
    *tamrixVariable<float>(module, "air_mix") = airLever;
    *tamrixVariable<float>(module, "THR") = 10.0f * airLever;
    setPlayerAltitude(8000.0f);
    setHostClockMs(500);  // the wear check is not due: the usual step
    writeEmptyStub();

    char label[160];
    std::snprintf(label, sizeof label, "%s, the player's altitude constant", what);
    reportPairs(label, false);
    std::snprintf(label, sizeof label, "%s, the player's altitude changing at every step", what);
    reportPairs(label, true);
    FreeLibrary(module);
    return true;
}

}  // namespace

int main() {
    const char* const wind = "[Wind]\nVelocity=20\nAngle=30\n";
    const struct {
        const char* engine;
        const char* what;
        float airLever;
    } runs[] = {
        {"[Engine]\nType=2\n", "engine type 2, 8000 ft, wind 20 kn", 0.0f},
        {"[Engine]\nType=4\n", "engine type 4 (air lever 8), 8000 ft, wind 20 kn", 8.0f},
    };
    for (const auto& run : runs) {
        char settings[128];
        std::snprintf(settings, sizeof settings, "%s%s", run.engine, wind);
        if (!reportEngine(settings, run.what, run.airLever)) return 1;
    }
    return 0;
}
