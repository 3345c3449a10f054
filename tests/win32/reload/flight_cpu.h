// What a flight costs the process in CPU, for the reload tests and the watch's
// timing in make bench: the process's CPU seconds (kernel and user), and those
// spent over a flight of the given length, a step every 5 ms.
#pragma once

#include <windows.h>

#include <cstdint>

inline double processCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return static_cast<double>(std::uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

template <class Step>
double cpuOfFlight(DWORD ms, Step step) {
    const double before = processCpuSeconds();
    for (const DWORD start = GetTickCount(); GetTickCount() - start < ms;) {
        step();
        Sleep(5);
    }
    return processCpuSeconds() - before;
}
