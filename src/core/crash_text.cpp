/*
 * Appends to the caller's buffer through text(), which holds back two bytes so that endLine can
 * finish even a full block.
 */
#include "core/crash_text.h"

#include "core/log_text.h"

namespace {

constexpr std::uint32_t kLineEndRoom = 2;

}  // namespace

CrashText& CrashText::text(const char* s) {
    // The capacity test keeps the unsigned subtraction from wrapping.
    if (s != nullptr && capacity >= kLineEndRoom) length = appendLogText(bytes, length, capacity - kLineEndRoom, s);
    return *this;
}

CrashText& CrashText::hex(std::uint32_t value, int digits) {
    char out[11] = "0x";
    int count = 1;
    while (count < 8 && (value >> (4 * count)) != 0) ++count;
    // hex(0x1F, 4) needs two digits, is widened to four and gives 0x001F.
    if (count < digits) count = digits;
    for (int i = 0; i < count; ++i) out[2 + i] = "0123456789ABCDEF"[(value >> (4 * (count - 1 - i))) & 0xF];
    out[2 + count] = '\0';
    return text(out);
}

CrashText& CrashText::decimal(std::uint32_t value, int digits) {
    char out[12];
    int at = 11;
    out[at] = '\0';
    // Fills from the end; running once first makes 0 print as "0".
    do {
        out[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 || 11 - at < digits);
    return text(out + at);
}

CrashText& CrashText::line(const char* s) { return text("crash: ").text(s); }

void CrashText::endLine() {
    if (length + kLineEndRoom > capacity) length = capacity - kLineEndRoom;
    bytes[length++] = '\r';
    bytes[length++] = '\n';
}
