#include "core/report_text.h"

#include "core/log_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void reportLine(ReportText& text, const char* format, ...) {
    if (text.full) return;
    char line[kReportLineSize];
    va_list arguments;
    va_start(arguments, format);
    const int formatted = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (formatted < 0) return;
    const std::uint32_t length =
        static_cast<std::uint32_t>(formatted) < sizeof line ? static_cast<std::uint32_t>(formatted) : sizeof line - 1;
    // What the log takes is never longer than the line: each byte that is
    // not kept becomes one '?'.
    if (text.capacity - text.length < length + 2) {
        text.full = true;
        return;
    }
    const std::uint32_t end = appendLogText(text.bytes, text.length, text.length + length, line, length);
    text.bytes[end] = '\r';
    text.bytes[end + 1] = '\n';
    text.length = end + 2;
}
