/*
 * Keeps one line on standard error current by rewriting it in place: a carriage return, the new
 * text, then spaces over what a longer text left behind. The widest text so far ties show and
 * clear together, and zero means no line is on screen. The width of standard output is measured
 * separately.
 */
#include "dates/timeline_progress.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>

#include "system/console_text.h"
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

bool errorIsTerminal() {
#if defined(_WIN32)
    // The console, which the tool's text reaches through a pipe of its own.
    DWORD mode = 0;
    return GetConsoleMode(static_cast<HANDLE>(originalStandardHandle(STD_ERROR_HANDLE)), &mode) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace

std::size_t outputTerminalWidth() {
#if defined(_WIN32)
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(static_cast<HANDLE>(originalStandardHandle(STD_OUTPUT_HANDLE)), &info)) return 0;
    // Both edges lie inside the window, hence the 1: columns 0 to 119 are 120 wide.
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
#else
    winsize size{};
    if (!isatty(STDOUT_FILENO) || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
#endif
}

TimelineProgressLine::TimelineProgressLine()
    : terminal_(errorIsTerminal()), start_(std::chrono::steady_clock::now()), shown_(start_) {}

void TimelineProgressLine::show(const char* what, std::size_t done, std::size_t total) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    // With no line on screen only the first second counts; the 100 ms pause applies between
    // rewrites.
    if (now - start_ < std::chrono::seconds(1) || (width_ != 0 && now - shown_ < std::chrono::milliseconds(100)))
        return;
    shown_ = now;
    char text[160];
    const int length = std::snprintf(text, sizeof text, "tamrix dates: %s %zu of %zu", what, done, total);
    if (length <= 0) return;
    const std::size_t written = static_cast<std::size_t>(length) < sizeof text ? length : sizeof text - 1;
    // After a text of 53 characters, one of 50 gets 3 spaces. width_ keeps the larger number, so
    // clear wipes the longest text.
    std::fprintf(stderr, "\r%s%*s", text, static_cast<int>(width_ > written ? width_ - written : 0), "");
    std::fflush(stderr);
    if (written > width_) width_ = written;
}

void TimelineProgressLine::clear() {
    if (width_ == 0) return;
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
    std::fflush(stderr);
    width_ = 0;
}

void TimelineProgressLine::report(void* line, std::size_t done, std::size_t total) {
    static_cast<TimelineProgressLine*>(line)->show("working out the days of change:", done, total);
}
