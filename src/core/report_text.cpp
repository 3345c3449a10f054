#include "core/report_text.h"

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
    if (text.capacity - text.length < length + 2) {
        text.full = true;
        return;
    }
    char* out = text.bytes + text.length;
    for (std::uint32_t i = 0; i < length; ++i) out[i] = logCharacter(static_cast<unsigned char>(line[i]));
    out[length] = '\r';
    out[length + 1] = '\n';
    text.length += length + 2;
}
