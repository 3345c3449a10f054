// What the watch of Tamrix.ini ([System] Reload=1) costs the game with a
// 22 MB Tamrix.ini against a small one: the process's CPU time over the same
// flight, the host stepping every 5 ms, with each file left unchanged once
// the watch has seen it; beside it, what one whole read of the large file
// with a fingerprint of its bytes takes, the cost of a watch that did that
// at every look. Run by hand under
// Wine (make bench); it prints its figures and judges nothing.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <string>

#include "win32/reload/flight_cpu.h"
#include "win32/stand_in_host.h"

namespace {

constexpr DWORD kFlightMs = 6000;

void step() {
    setHostClockMs(hostRead<std::int32_t>(kHostClockMs) + 5);
    enterSite(kMotionSite, kMotionContext, 0, 1.0f / 30.0f, 1000.0f);
}

// The CPU seconds of a flight of the given length.
double fly(DWORD ms) { return cpuOfFlight(ms, step); }

bool writeFile(const std::string& text) {
    const HANDLE file =
        CreateFileA("Tamrix.ini", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0;
    CloseHandle(file);
    return ok && written == text.size();
}

double now() {
    LARGE_INTEGER frequency, counter;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Seconds for reading the file whole and fingerprinting its bytes, once
// (the median of a few; the work runs on one thread without waiting, so its
// time is its CPU time, measured finer than the system's CPU counts go).
double wholeRead(std::size_t size) {
    std::string bytes(size, '\0');
    double times[5];
    volatile std::uint64_t kept = 0;
    for (double& time : times) {
        const double start = now();
        const HANDLE file = CreateFileA("Tamrix.ini", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD got = 0;
        ReadFile(file, bytes.data(), static_cast<DWORD>(size), &got, nullptr);
        CloseHandle(file);
        std::uint64_t fingerprint = 14695981039346656037ull;
        for (DWORD i = 0; i < got; ++i) fingerprint = (fingerprint ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
        kept = fingerprint;
        time = now() - start;
    }
    std::sort(std::begin(times), std::end(times));
    return times[2];
}

}  // namespace

int main() {
    const std::string small = "[System]\nReload=1\n[Engine]\nA=61\n";
    const std::string huge = small + ";" + std::string(22 * 1024 * 1024, 'x') + "\n";
    TamrixLoad load;
    loadIntoStandInHost(load, small.c_str(), Placement::Preferred);
    if (load.module == nullptr || !writeFile(small)) return 1;
    step();  // starts the watch
    fly(2000);  // its first settled look
    const double smallCpu = fly(kFlightMs);
    if (!writeFile(huge)) return 1;
    fly(2000);  // seen, and left unread
    const double hugeCpu = fly(kFlightMs);
    const double oneRead = wholeRead(huge.size());
    std::printf("reload watch, %.0f s of flight with a step every 5 ms: %.3f s of CPU with a 22 MB Tamrix.ini, "
                "%.3f s with a small one: ratio %.2f (reading and fingerprinting the 22 MB file whole takes %.3f s: "
                "%.1f s in that flight at each look)\n",
                kFlightMs / 1000.0, hugeCpu, smallCpu, smallCpu > 0 ? hugeCpu / smallCpu : 0.0, oneRead,
                oneRead * 10 * kFlightMs / 1000.0);
    std::remove("Tamrix.ini");
    return 0;
}
