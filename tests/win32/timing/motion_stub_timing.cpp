// How long one motion step takes through the host's patched stub, against the
// same stub with an empty stdcall handler behind it. Run by hand under Wine;
// it prints its figures and judges nothing.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "win32/stand_in_host.h"

namespace {

constexpr int kSteps = 1000000;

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

// Seconds for kSteps entries of the site, the best of five rounds.
double timeSteps(HostAddr site) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        HostSiteEntry entry = siteEntry(site, kMotionContext, 0, 1.0f / 30.0f, 8000.0f);
        QueryPerformanceCounter(&start);
        for (int i = 0; i < kSteps; ++i) {
            setBody(0.0f, 0.0f, 0.0f);
            enterHostSite(&entry);
        }
        QueryPerformanceCounter(&end);
        const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
        if (seconds < best) best = seconds;
    }
    return best;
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

    const double hook = timeSteps(kMotionSite);
    const double empty = timeSteps(kEmptyStub);
    std::printf("%d motion steps through the stub: %.1f ms (%.1f ns a step)\n", kSteps, hook * 1e3,
                hook * 1e9 / kSteps);
    std::printf("%d calls of an empty stdcall handler through the same stub: %.1f ms (%.1f ns a call)\n", kSteps,
                empty * 1e3, empty * 1e9 / kSteps);
    std::printf("ratio: %.2f\n", hook / empty);
    FreeLibrary(module);
    return 0;
}
