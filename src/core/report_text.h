// Lines of text into a buffer of fixed size, as Tamrix.log takes them: plain
// ASCII (other bytes, control characters included, as '?'), each line ended
// by CR LF. A line that does not fit whole is left out, and so is every line
// after it, so the text is always the report's first lines.
#pragma once

#include <cstdint>

struct ReportText {
    char* bytes;
    std::uint32_t capacity;
    std::uint32_t length;
    bool full;
};

// A character as Tamrix.log takes it: printable ASCII as it is, anything
// else (other bytes, control characters, wider characters) as '?'.
inline char logCharacter(std::uint32_t c) { return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?'; }

// The longest line kept; a longer one is cut to this.
constexpr std::uint32_t kReportLineSize = 1024;

void reportLine(ReportText& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
