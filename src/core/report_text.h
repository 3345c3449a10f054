// Lines of text into a buffer of fixed size, as Tamrix.log takes them:
// UTF-8 (core/log_text.h: what is not a printable character, as '?'), each
// line ended by CR LF. A line that does not fit whole is left out, and so is every line
// after it, so the text is always the report's first lines.
#pragma once

#include <cstdint>

struct ReportText {
    char* bytes;
    std::uint32_t capacity;
    std::uint32_t length;
    bool full;
};

// The longest line kept; a longer one is cut to this.
constexpr std::uint32_t kReportLineSize = 1024;

void reportLine(ReportText& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
