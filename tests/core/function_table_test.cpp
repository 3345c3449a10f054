// The table of the module's own functions as the crash report reads it: the
// function holding an address, and tables that are damaged or cut short.
#include "core/function_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// "TMXF", the count, the entries (address, name offset), the names.
std::vector<std::uint8_t> table(const std::vector<std::pair<std::uint32_t, const char*>>& entries,
                                std::uint32_t count = 0xFFFFFFFF) {
    std::vector<std::uint8_t> bytes(8 + 8 * entries.size());
    std::memcpy(bytes.data(), "TMXF", 4);
    const std::uint32_t told = count == 0xFFFFFFFF ? static_cast<std::uint32_t>(entries.size()) : count;
    std::memcpy(bytes.data() + 4, &told, 4);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint32_t name = 0;
        if (entries[i].second != nullptr) {
            name = static_cast<std::uint32_t>(bytes.size());
            bytes.insert(bytes.end(), entries[i].second, entries[i].second + std::strlen(entries[i].second) + 1);
        }
        std::memcpy(bytes.data() + 8 + 8 * i, &entries[i].first, 4);
        std::memcpy(bytes.data() + 12 + 8 * i, &name, 4);
    }
    return bytes;
}

std::string at(const std::vector<std::uint8_t>& bytes, std::uint32_t rva) {
    const FunctionAt f = functionAt(bytes.data(), static_cast<std::uint32_t>(bytes.size()), rva);
    return f.name == nullptr ? "-" : std::string(f.name) + "+" + std::to_string(f.offset);
}

TEST(FunctionTable, AnAddressIsInTheLastFunctionThatStartsAtOrBelowIt) {
    const auto bytes = table({{0x1000, "first"}, {0x1040, nullptr}, {0x1100, "third"}, {0x1200, "last"}});
    const struct {
        std::uint32_t rva;
        const char* expected;
    } cases[] = {
        {0x0FFF, "-"},  {0x1000, "first+0"}, {0x103F, "first+63"}, {0x1040, "-"},
        {0x10FF, "-"},  {0x1100, "third+0"}, {0x1234, "last+52"},  {0xFFFFFFFF, "last+4294962687"},
    };
    for (const auto& c : cases) EXPECT_EQ(at(bytes, c.rva), c.expected) << std::hex << c.rva;
}

TEST(FunctionTable, ADamagedTableNamesNothing) {
    auto badMagic = table({{0x1000, "first"}});
    badMagic[0] = 'X';
    auto nameUnended = table({{0x1000, "first"}});
    nameUnended.pop_back();
    auto nameOutside = table({{0x1000, "first"}});
    const std::uint32_t beyond = 4096;
    std::memcpy(nameOutside.data() + 12, &beyond, 4);
    const std::vector<std::uint8_t> cases[] = {
        {},
        {'T', 'M', 'X', 'F'},
        badMagic,
        table({{0x1000, "first"}}, 0x20000000),  // more entries than the table holds
        nameUnended,
        nameOutside,
        std::vector<std::uint8_t>(kFunctionTableCapacity, 0),  // the table as linked, before it is filled
    };
    for (const auto& bytes : cases) EXPECT_EQ(at(bytes, 0x1000), "-") << bytes.size();
}

}  // namespace
