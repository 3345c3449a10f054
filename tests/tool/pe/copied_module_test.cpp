// The record of the Tamrix.dll install copied: what install writes reads
// back, and what is no such record (cut short, too long, other digits, a
// longer number) reads as none, so that uninstall keeps the DLL.
#include "pe/copied_module.h"

#include <gtest/gtest.h>

#include <string>

#include "pe/sha256.h"

namespace {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(CopiedModuleRecord, WhatInstallWritesReadsBack) {
    const Bytes dll{'M', 'Z', 1, 2, 3};
    const auto digest = sha256(dll.data(), dll.size());
    const Bytes record = copiedModuleRecord(digest);
    EXPECT_EQ(std::string(record.begin(), record.end()), hexDigest(digest) + "  Tamrix.dll\r\n");
    std::array<std::uint8_t, 32> read{};
    ASSERT_TRUE(parseCopiedModuleRecord(record, read));
    EXPECT_EQ(read, digest);
}

TEST(CopiedModuleRecord, DigitsInEitherCaseWithAnyLineEnd) {
    const std::string digits(64, 'a');
    std::array<std::uint8_t, 32> expected;
    expected.fill(0xAA);
    for (const std::string& text : {digits, std::string(64, 'A'), digits + "\n", digits + "  Tamrix.dll\n",
                                    digits + "\tTamrix.dll"}) {
        SCOPED_TRACE(text);
        std::array<std::uint8_t, 32> read{};
        ASSERT_TRUE(parseCopiedModuleRecord(bytesOf(text), read));
        EXPECT_EQ(read, expected);
    }
}

TEST(CopiedModuleRecord, WhatIsNoRecordReadsAsNone) {
    const std::string digits(64, '0');
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut short", digits.substr(0, 63)},
        {"a 65th digit", digits + "0"},
        {"not hexadecimal", "g" + digits.substr(1)},
        {"a space first", " " + digits},
        {"longer than any record", digits + "  " + std::string(kCopiedModuleRecordLimit, 'x')},
        {"a NUL within", digits.substr(0, 10) + std::string(1, '\0') + digits.substr(11)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<std::uint8_t, 32> read{};
        EXPECT_FALSE(parseCopiedModuleRecord(bytesOf(c.text), read));
    }
}

}  // namespace
