// How far a long timeline has got, on standard error where that is a
// terminal (a console on Windows) and once the run has taken more than a
// second; nothing in a pipe or a file, and nothing for a quick run.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// The width of standard output where it is a terminal (a console on
// Windows); 0 where it is none.
std::size_t outputTerminalWidth();

class TimelineProgressLine {
public:
    TimelineProgressLine();
    ~TimelineProgressLine() { clear(); }
    // "WHAT DONE of TOTAL", at most ten times a second.
    void show(const char* what, std::size_t done, std::size_t total);
    // The line wiped, before the results are written.
    void clear();
    // For computeTimeline's TimelineProgress.
    static void report(void* line, std::size_t done, std::size_t total);

private:
    bool terminal_;
    std::chrono::steady_clock::time_point start_, shown_;
    std::size_t width_ = 0;
};
