// The text Tamrix.log holds, as the module writes it and the tool reads it
// back: printable UTF-8 kept whole, every other byte one '?'.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/log_text.h"

namespace {

std::string logged(const std::string& text, std::uint32_t size = 64) {
    std::string out(size, '\0');
    const std::uint32_t end = appendLogText(out.data(), 0, size, text.data(), static_cast<std::uint32_t>(text.size()));
    return out.substr(0, end);
}

std::string utf8(const std::vector<std::uint16_t>& wide, std::uint32_t size = 64) {
    std::string out(size, 'x');
    utf8OfWide(wide.data(), static_cast<std::uint32_t>(wide.size()), out.data(), size);
    return out.substr(0, out.find('\0'));
}

}  // namespace

TEST(LogText, PrintableUtf8IsKeptAndEveryOtherByteIsOneQuestionMark) {
    const struct {
        const char* text;
        const char* logged;
    } cases[] = {
        {"Spiele \xC3\x9C\\SPIEL_\xC3\x9C.exe", "Spiele \xC3\x9C\\SPIEL_\xC3\x9C.exe"},  // two bytes
        {"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0", "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0"},      // Cyrillic
        {"\xE2\x82\xAC \xEF\xBF\xBD", "\xE2\x82\xAC \xEF\xBF\xBD"},                    // three bytes
        {"\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", "\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF"},    // four, the last code point
        {"a\tb\r\n\x1B[2J\x7F", "a?b???[2J?"},                                        // control characters
        {"\xC2\x80\xC2\x9F\xC2\xA0", "????\xC2\xA0"},                                 // C1 controls, then U+00A0
        {"\xE9t\xE9", "?t?"},                                                         // Latin-1, not UTF-8
        {"\x80\xBF", "??"},                                                           // stray continuations
        {"\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF", "?????????"},                        // overlong forms
        {"\xED\xA0\x80", "???"},                                                      // a surrogate
        {"\xF4\x90\x80\x80\xF5\x80", "??????"},                                       // above U+10FFFF
        {"\xC3", "?"},                                                                // cut short at the end
        {"\xE2\x82x", "??x"},                                                         // cut short inside
    };
    for (const auto& c : cases) EXPECT_EQ(logged(c.text), c.logged) << c.text;
}

TEST(LogText, NoSequenceIsCutAtTheEndOfTheRoom) {
    EXPECT_EQ(logged("ab\xC3\x9C", 3), "ab");
    EXPECT_EQ(logged("ab\xC3\x9C", 4), "ab\xC3\x9C");
    EXPECT_EQ(logged("\xF0\x9F\x98\x80", 3), "");
    EXPECT_EQ(logged("a\x01\x02", 2), "a?");
}

TEST(LogText, WideNamesBecomeUtf8) {
    const struct {
        std::vector<std::uint16_t> wide;
        const char* text;
    } cases[] = {
        {{'C', ':', '\\', 0xDC, 0xE9, 0xDF}, "C:\\\xC3\x9C\xC3\xA9\xC3\x9F"},
        {{0x0418, 0x0433, 0x0440, 0x0430}, "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0"},
        {{0x20AC, 0xFFFD}, "\xE2\x82\xAC\xEF\xBF\xBD"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},       // a surrogate pair
        {{'a', 0xD83D, 'b', 0xDE00}, "a?b?"},        // unpaired surrogates
        {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},       // the last code point
    };
    for (const auto& c : cases) EXPECT_EQ(utf8(c.wide), c.text) << c.text;
    // A character that does not fit whole is left out, and the text ends.
    EXPECT_EQ(utf8({'a', 0xDC, 'b'}, 3), "a");
    EXPECT_EQ(utf8({'a', 0xDC, 'b'}, 4), "a\xC3\x9C");
}
