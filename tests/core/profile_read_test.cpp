// What the settings reader gives for a file: natively the stand-in reader,
// under Wine the Windows function itself, against the same table. Each case
// has a file of its own, so that no reader answers from a file it has seen.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

#include "platform/platform.h"

namespace {

using namespace std::string_literals;

struct ReadCase {
    const char* name;
    std::string file;  // the bytes
    std::optional<std::int32_t> value;  // nothing: the caller's default
    std::string section = "S";
    std::string key = "K";
};

std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) out += std::string(1, c) + '\0';
    return out;
}

std::string utf16be(const std::string& ascii) {
    std::string out = "\xFE\xFF";
    for (const char c : ascii) out += std::string(1, '\0') + c;
    return out;
}

std::string valueLine(const std::string& value) { return "[S]\nK=" + value + "\n"; }

const ReadCase readCases[] = {
    // Number forms: lower-case prefixes, a leading 0 is still decimal, one
    // sign, digits up to the first other character, 32-bit wrap.
    {"Hex", valueLine("0x10"), 16},
    {"HexDigitsEitherCase", valueLine("0xFf"), 255},
    {"HexUpperPrefixIsZero", valueLine("0X10"), 0},
    {"Binary", valueLine("0b101"), 5},
    {"BinaryUpperPrefixIsZero", valueLine("0B101"), 0},
    {"Octal", valueLine("0o17"), 15},
    {"OctalBadDigit", valueLine("0o8"), 0},
    {"LeadingZeroIsDecimal", valueLine("017"), 17},
    {"PrefixWithoutDigits", valueLine("0x"), 0},
    {"NegativeHex", valueLine("-0x10"), -16},
    {"SignAfterPrefix", valueLine("0x-5"), 0},
    {"Plus", valueLine("+7"), 7},
    {"Minus", valueLine("-7"), -7},
    {"TwoSigns", valueLine("+-7"), 0},
    {"SpaceAfterSign", valueLine("- 7"), 0},
    {"TrailingJunk", valueLine("12abc"), 12},
    {"DecimalPoint", valueLine("1.5"), 1},
    {"NoDigits", valueLine("abc"), 0},
    {"FullwidthDigit", "\xEF\xBB\xBF[S]\nK=\xEF\xBC\x95\n", 0},
    {"Wraps", valueLine("99999999999"), 1215752191},
    {"WrapsNegative", valueLine("-2147483649"), 2147483647},
    {"HexWraps", valueLine("0x1ffffffff"), -1},
    {"AllOnes", valueLine("4294967295"), -1},
    // At most 29 characters of a value are read.
    {"TwentyNineCharacters", valueLine(std::string(28, '1') + "2"), 1729917384},
    {"LongerIsCut", valueLine(std::string(38, '0') + "5"), 0},
    {"LongHexIsCut", valueLine("0b" + std::string(34, '1')), 134217727},
    // Quotes: one matching pair comes off; then the 29 characters count
    // from after the opening quote, and a text of 29 keeps only 28.
    {"DoubleQuotes", valueLine("\"-5\""), -5},
    {"SingleQuotes", valueLine("'5'"), 5},
    {"QuotedHex", valueLine("\"0x10\""), 16},
    {"QuotedSpace", valueLine("\" 5\""), 5},
    {"OpeningQuoteOnly", valueLine("\"5"), 0},
    {"MixedQuotes", valueLine("'5\""), 0},
    {"QuoteThenMore", valueLine("\"5\"6"), 0},
    {"EmptyQuotes", valueLine("\"\""), std::nullopt},
    {"LoneQuote", valueLine("\""), 0},
    {"Quoted28", valueLine("\"" + std::string(27, '1') + "2\""), 1461481928},
    {"Quoted29KeepsOnly28", valueLine("\"" + std::string(28, '1') + "2\""), 1461481927},
    {"Quoted30Keeps29", valueLine("\"1" + std::string(29, '0') + "\""), 268435456},
    // Blanks: tab, VT, FF, space and ^Z are trimmed from names and values;
    // the number then skips any control character, but nothing above 0x7E.
    {"SpacesAndTabs", "[S]\n \t K \t = \t 5 \t \n", 5},
    {"CtrlZIsBlank", "\x1A[S]\n\x1AK\x1A=5\n", 5},
    {"ControlBeforeKeyIsPartOfIt", "[S]\n\x01K=5\n", std::nullopt},
    {"ControlBeforeNumberSkipped", valueLine("\x01\x02 5"), 5},
    {"ControlBeforeQuoteKeepsIt", valueLine("\x01\"5\""), 0},
    {"DeleteNotSkipped", valueLine("\x7F" "5"), 0},
    {"NoBreakSpaceNotBlank", "[S]\nK\xA0=5\n", std::nullopt},
    {"NoBreakSpaceBeforeNumber", valueLine("\xA0" "5"), 0},
    // Empty values and keys without '=' give the default; such a key also
    // hides a later one of its name.
    {"EmptyValue", valueLine(""), std::nullopt},
    {"BlankValue", valueLine("  \t"), std::nullopt},
    {"KeyWithoutEquals", "[S]\nK\nK=5\n", std::nullopt},
    {"FirstKeyCounts", "[S]\nK=5\nK=6\n", 5},
    {"EmptyFirstKeyCounts", "[S]\nK=\nK=6\n", std::nullopt},
    {"ValueFromFirstEquals", valueLine("5=6"), 5},
    // Sections: the first of a name counts, to its last ']' on the line;
    // one without ']' opens nothing.
    {"FirstSectionCounts", "[S]\nK=5\n[s]\nK=6\n", 5},
    {"SecondSectionIgnored", "[S]\nJ=1\n[S]\nK=6\n", std::nullopt},
    {"SectionTrimmed", "  [ S ] junk\nK=5\n", 5},
    {"SectionToLastBracket", "[S]x]\nK=5\n", 5, "S]x"},
    {"UnclosedSectionOpensNothing", "[S]\n[T\nK=5\n", 5},
    {"TextBeforeBracket", "x[S]\nK=5\n", std::nullopt},
    {"KeysBeforeAnySection", "K=5\n[S]\n", std::nullopt},
    {"CaseOfNames", "[eNgInE]\ntYpE=5\n", 5, "Engine", "Type"},
    {"NonAsciiCaseMatters", "[S\xE9]\nK=5\n", std::nullopt, "S\xC9"},
    // Comments: ';' first on a line; '#' and ';' later are text.
    {"SemicolonComment", "[S]\n  ;K=5\n", std::nullopt},
    {"HashIsText", "[S]\n#K=5\n", std::nullopt},
    {"SemicolonInValue", valueLine("5;six"), 5},
    {"SemicolonStartsValue", valueLine(";5"), 0},
    // Line breaks: LF, CR LF, a lone CR; the last line needs none.
    {"CrLf", "[S]\r\nK=5\r\n", 5},
    {"LoneCr", "[S]\rJ=3\rK=5\r", 5},
    {"CrEndsValue", "[S]\nK=5\r6\n", 5},
    {"NoFinalBreak", "[S]\nK=5", 5},
    // A NUL ends a name or value, but not the line.
    {"NulEndsValue", "[S]\nK=1\0" "2\n"s, 1},
    {"NulFirstInValue", "[S]\nK=\0" "5\n"s, std::nullopt},
    {"NulEndsKey", "[S]\nK\0x=5\n"s, 5},
    {"NulEndsSection", "[S\0x]\nK=5\n"s, 5},
    {"NulInsideQuotes", valueLine("\"5\0\""s), 0},
    {"NulStartsLine", "[S]\n\0K=5\n"s, std::nullopt},
    // Encodings: UTF-8 and UTF-16 (either order) after a byte-order mark;
    // without one, UTF-16 is bytes with NULs between.
    {"Utf8Bom", "\xEF\xBB\xBF[S]\nK=5\n", 5},
    {"Utf8BomTwice", "\xEF\xBB\xBF\xEF\xBB\xBF[S]\nK=5\n", std::nullopt},
    {"Utf8InvalidBytes", "\xEF\xBB\xBF[S]\nJ=\xC3\nK\xFF=1\nK=5\n", 5},
    {"Utf8NonAsciiSection", "\xEF\xBB\xBF[S\xC3\xA9]\nK=5\n", 5, "S\xE9"},
    {"Utf16LeBom", utf16le("[S]\r\nK=0x10\r\n"), 16},
    {"Utf16BeBom", utf16be("[S]\nK=5\n"), 5},
    {"Utf16OddByte", utf16le("[S]\nK=5\n") + "x", 5},
    {"Utf16WithoutBom", utf16le("[S]\nK=5\n").substr(2), std::nullopt},
    {"Utf16NonAsciiBlankIsText", utf16le("[S]\nK=") .append("\xA0\x00" "5\x00"s), 0},
    // Long lines and files.
    {"LongLineBefore", "[S]\nJ=" + std::string(70000, 'x') + "\nK=5\n", 5},
    {"ManySpacesBeforeValue", valueLine(std::string(5000, ' ') + "5"), 5},
    {"LongKey", "[S]\n" + std::string(300, 'K') + "=5\n", 5, "S", std::string(300, 'K')},
    {"EmptyFile", "", std::nullopt},
    {"BomOnly", "\xFF\xFE", std::nullopt},
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, GivesTheWindowsValue) {
    const ReadCase& c = GetParam();
    const std::string name = std::string("profile_") + c.name + ".ini";
    std::FILE* file = std::fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(c.file.data(), 1, c.file.size(), file);
    std::fclose(file);
    const std::string path = ".\\" + name;

    const std::int32_t first = static_cast<std::int32_t>(platformProfileInt(c.section.c_str(), c.key.c_str(), 12345, path.c_str()));
    const std::int32_t second = static_cast<std::int32_t>(platformProfileInt(c.section.c_str(), c.key.c_str(), -777, path.c_str()));
    std::remove(name.c_str());
    if (c.value) {
        EXPECT_EQ(first, *c.value);
        EXPECT_EQ(second, *c.value);
    } else {
        EXPECT_EQ(first, 12345) << "expected the default";
        EXPECT_EQ(second, -777) << "expected the default";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, ::testing::ValuesIn(readCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
