/*
 * Looks up a function by address in a packed byte table, checking the header, the count and the
 * name's bounds before using each.
 */
#include "core/function_table.h"

#include <cstring>

namespace {

std::uint32_t wordAt(const std::uint8_t* table, std::uint32_t at) {
    std::uint32_t value;
    // Copied because a byte table promises no alignment.
    std::memcpy(&value, table + at, sizeof value);
    return value;
}

}  // namespace

FunctionAt functionAt(const std::uint8_t* table, std::uint32_t size, std::uint32_t rva) {
    constexpr std::uint32_t kMagic = 0x46584D54;  // "TMXF"
    const FunctionAt none{nullptr, 0};
    if (size < 8 || wordAt(table, 0) != kMagic) return none;
    const std::uint32_t count = wordAt(table, 4);
    // Dividing avoids the overflow that count * 8 could have.
    if (count > (size - 8) / 8) return none;
    // The last entry at or below the address, by bisection.
    std::uint32_t low = 0, high = count;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (wordAt(table, 8 + 8 * middle) <= rva) low = middle + 1;
        else high = middle;
    }
    // The address lies below the first entry. With entries at 0x1000 and 0x1400, 0x1410 ends with
    // low at 2 and gives the second, offset 0x10.
    if (low == 0) return none;
    const std::uint32_t start = wordAt(table, 8 + 8 * (low - 1));
    const std::uint32_t name = wordAt(table, 8 + 8 * (low - 1) + 4);
    if (name == 0 || name >= size || std::memchr(table + name, '\0', size - name) == nullptr) return none;
    return FunctionAt{reinterpret_cast<const char*>(table + name), rva - start};
}
