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
//
// With the path of an earlier build's Tamrix.dll on the command line, that
// build is loaded beside this one (as a copy of another name, at another
// base) and the step of each is timed against the other's the same way, the
// site's call switched between them: the ratio is this build's cost over
// the earlier one's, in one run.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/literal_motion.h"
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

// The step as its rules read (support/literal_motion.h), behind the same
// stub, with the settings and levers of the module loaded last.
LiteralMotion literal;

extern "C" __attribute__((stdcall, noinline)) void literalHandler(std::uint32_t context, std::uint32_t frame) {
    literalMotionStep(literal, context, frame);
}

void takeLiteralSettings(HMODULE module, int windKnots, int windDegrees) {
    literal.engineType = *tamrixVariable<std::uint32_t>(module, "engine_type");
    literal.rotaryConstant = *tamrixVariable<std::uint32_t>(module, "rotary_constant");
    literal.stationaryConstant = *tamrixVariable<std::uint32_t>(module, "stationary_constant");
    literal.seaLevelTemperature = *tamrixVariable<float>(module, "seaLevelTemperature");
    literal.seaLevelPressure = *tamrixVariable<float>(module, "seaLevelPressure");
    literal.fuelMix = *tamrixVariable<float>(module, "fuel_mix");
    literal.airMix = *tamrixVariable<float>(module, "air_mix");
    literal.throttle = *tamrixVariable<float>(module, "THR");
    const double angle = 2.0 * 3.1415926535 * windDegrees / 360.0;
    literal.windFpsSin = static_cast<float>(std::sin(angle) * windKnots * kFeetPerSecondPerKnot);
    literal.windFpsCos = static_cast<float>(std::cos(angle) * windKnots * kFeetPerSecondPerKnot);
    literal.lastDamageCheckMs = 0;
}

// The handler that the motion site calls: the address its stub loads.
constexpr HostAddr kMotionSiteHandler = kMotionSite + 3;

void callFromMotionSite(HostAddr handler) {
    WriteProcessMemory(GetCurrentProcess(), reinterpret_cast<void*>(std::uintptr_t{kMotionSiteHandler}), &handler,
                       sizeof handler, nullptr);
    FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(std::uintptr_t{kMotionSiteHandler}),
                          sizeof handler);
}

// Loads a build with the settings, creates the player's aircraft in it with
// the levers set; the handler its motion stub calls, 0 when it did not load.
HostAddr loadBuild(const char* path, const char* settings, float airLever, HMODULE* module) {
    if (!writeTamrixIni(settings)) return 0;
    *module = LoadLibraryA(path);
    writeTamrixIni("");
    if (!*module) {
        std::fprintf(stderr, "cannot load %s\n", path);
        return 0;
    }
    HostSiteEntry creation = siteEntry(kAircraftSite, 0, 0);
    enterHostSite(&creation);
    *tamrixVariable<float>(*module, "air_mix") = airLever;
    *tamrixVariable<float>(*module, "THR") = 10.0f * airLever;
    return hostRead<HostAddr>(kMotionSiteHandler);
}

// This build's step against the earlier build's (or another load's, as
// named), the median of back-to-back pairs in alternating order.
void reportAgainstEarlier(const char* what, bool altitudeChanges, HostAddr current, HostAddr earlier,
                          const char* ratioName = "this build's motion step / the earlier build's") {
    std::vector<double> ratio;
    for (int pair = -1; pair < kPairs; ++pair) {
        double taken[2];
        for (int step = 0; step < 2; ++step) {
            const int which = (pair + step + 2) % 2;
            callFromMotionSite(which == 0 ? current : earlier);
            taken[which] = nsPerEntry(kMotionSite, altitudeChanges);
        }
        if (pair >= 0) ratio.push_back(taken[0] / taken[1]);  // the first pair warms both up
    }
    callFromMotionSite(current);
    std::printf("  %s, %s: %.3f (median of %d back-to-back pairs; lowest %.3f, highest %.3f)\n", ratioName,
                what, median(ratio), kPairs, *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()));
}

constexpr int kWindKnots = 20, kWindDegrees = 30;
constexpr const char* kAgainstLiteral = "motion step / the literal reading (support/literal_motion.h)";

// Loads the DLL with the settings (and the earlier build first, where one
// is named), creates the player's aircraft at 8000 feet and times its step
// at a constant and at a changing altitude.
bool reportEngine(const char* settings, const char* what, float airLever, const char* earlierPath) {
    prepareStandInHost();
    HMODULE earlierModule = nullptr, module = nullptr;
    const HostAddr earlier = earlierPath ? loadBuild(earlierPath, settings, airLever, &earlierModule) : 0;
    if (earlierPath && earlier == 0) return false;
    const HostAddr current = loadBuild(TAMRIX_DLL_PATH, settings, airLever, &module);
    if (current == 0) return false;
    takeLiteralSettings(module, kWindKnots, kWindDegrees);
    const auto literalStep = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(&literalHandler));
    setPlayerAltitude(8000.0f);
    setHostClockMs(500);  // the wear check is not due: the usual step
    writeEmptyStub();

    char label[160];
    std::snprintf(label, sizeof label, "%s, the player's altitude constant", what);
    reportPairs(label, false);
    reportAgainstEarlier("altitude constant", false, current, literalStep, kAgainstLiteral);
    if (earlier != 0) reportAgainstEarlier("altitude constant", false, current, earlier);
    std::snprintf(label, sizeof label, "%s, the player's altitude changing at every step", what);
    reportPairs(label, true);
    reportAgainstEarlier("altitude changing", true, current, literalStep, kAgainstLiteral);
    if (earlier != 0) reportAgainstEarlier("altitude changing", true, current, earlier);
    FreeLibrary(module);
    if (earlierModule) FreeLibrary(earlierModule);
    return true;
}

// The earlier build as a copy of another name beside the run, so that the
// loader takes it for a module of its own.
const char* earlierCopy(const char* path) {
    static char copy[MAX_PATH];
    GetFullPathNameA("TamrixEarlier.dll", sizeof copy, copy, nullptr);
    return CopyFileA(path, copy, FALSE) ? copy : nullptr;
}

// A copy of this build under another name, loaded as a module of its own.
const char* buildCopy() {
    static char copy[MAX_PATH];
    GetFullPathNameA("TamrixReloadOff.dll", sizeof copy, copy, nullptr);
    return CopyFileA(TAMRIX_DLL_PATH, copy, FALSE) ? copy : nullptr;
}

// [System] Reload=1 with nothing pending against Reload 0, both this build
// (the earlier build with Reload 0 too, where one is named), in one run; then
// how long a saved Tamrix.ini takes to reach the motion step that applies it,
// stepping every millisecond. Comes last: with Reload 1 the module stays
// loaded.
bool reportReload(const char* earlierPath) {
    const char* const settings = "[Engine]\nType=2\n[Wind]\nVelocity=20\nAngle=30\n";
    const char* off = buildCopy();
    if (off == nullptr) return false;
    prepareStandInHost();
    HMODULE offModule = nullptr, earlierModule = nullptr, onModule = nullptr;
    const HostAddr earlier = earlierPath ? loadBuild(earlierPath, settings, 0.0f, &earlierModule) : 0;
    const HostAddr withoutReload = loadBuild(off, settings, 0.0f, &offModule);
    char reloading[160];
    std::snprintf(reloading, sizeof reloading, "[System]\nReload=1\n%s", settings);
    const HostAddr withReload = loadBuild(TAMRIX_DLL_PATH, reloading, 0.0f, &onModule);
    if (withoutReload == 0 || withReload == 0 || (earlierPath && earlier == 0)) return false;
    writeTamrixIni(reloading);  // the file stays, unchanged: nothing pending
    setPlayerAltitude(8000.0f);
    setHostClockMs(500);
    std::printf("engine type 2, 8000 ft, wind 20 kn, [System] Reload=1 with nothing pending:\n");
    for (bool altitudeChanges : {false, true}) {
        const char* what = altitudeChanges ? "altitude changing" : "altitude constant";
        reportAgainstEarlier(what, altitudeChanges, withReload, withoutReload,
                             "motion step with Reload 1 / with Reload 0 (this build)");
        if (earlier != 0)
            reportAgainstEarlier(what, altitudeChanges, withReload, earlier,
                                 "motion step with Reload 1 / the earlier build's");
    }

    // From the save to the step that takes it.
    callFromMotionSite(withReload);
    const std::uint32_t& rotary = *tamrixVariable<std::uint32_t>(onModule, "rotary_constant");
    std::vector<double> taken;
    for (int save = 0; save < 11; ++save) {
        const std::uint32_t a = 70 + static_cast<std::uint32_t>(save);
        char text[200];
        std::snprintf(text, sizeof text, "%s[Engine]\nType=2\nA=%u\n", "[System]\nReload=1\n[Wind]\nVelocity=20\nAngle=30\n", a);
        const double saved = now();
        writeTamrixIni(text);
        HostSiteEntry entry = siteEntry(kMotionSite, kMotionContext, 0, 1.0f / 30.0f, 8000.0f);
        // Each step a frame of its own, a millisecond on: a set is taken at
        // the first step of a frame.
        while (rotary != a) {
            Sleep(1);
            setHostClockMs(hostRead<std::int32_t>(kHostClockMs) + 1);
            enterHostSite(&entry);
        }
        taken.push_back((now() - saved) * 1000.0);
    }
    std::printf("  from the save of Tamrix.ini to the motion step that applies it, stepping every 1 ms: %.0f ms "
                "(median of %zu saves; lowest %.0f, highest %.0f)\n",
                median(taken), taken.size(), *std::min_element(taken.begin(), taken.end()),
                *std::max_element(taken.begin(), taken.end()));
    writeTamrixIni("");
    // The copy goes again (the build with Reload 1 stays loaded: its watch runs).
    FreeLibrary(offModule);
    if (earlierModule) FreeLibrary(earlierModule);
    DeleteFileA(off);
    return true;
}

}  // namespace

// An optional argument: the path of an earlier build of Tamrix.dll to compare with.
int main(int argc, char** argv) {
    const char* earlier = argc > 1 ? earlierCopy(argv[1]) : nullptr;
    if (argc > 1 && earlier == nullptr) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    char wind[64];
    std::snprintf(wind, sizeof wind, "[Wind]\nVelocity=%d\nAngle=%d\n", kWindKnots, kWindDegrees);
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
        if (!reportEngine(settings, run.what, run.airLever, earlier)) return 1;
    }
    return reportReload(earlier) ? 0 : 1;
}
