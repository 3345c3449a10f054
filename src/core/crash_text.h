// Text built without the heap or the C library's formatting, whose stack
// use no exception handler can afford on a thread that overflowed its
// stack: the crash report's lines, into a buffer of fixed size, as
// Tamrix.log takes them (ASCII, others as '?', CR LF). What does not fit is
// left out; a block always ends its last line.
#pragma once

#include <cstdint>

struct CrashText {
    char* bytes;
    std::uint32_t capacity;
    std::uint32_t length;

    CrashText& text(const char* s);
    CrashText& hex(std::uint32_t value, int digits = 0);  // 0x..., at least digits digits
    CrashText& decimal(std::uint32_t value, int digits = 0);  // zero-padded to digits
    CrashText& line(const char* s);  // "crash: " and s, a line begun
    void endLine();
};
