// Values of a Windows profile file (Tamrix.ini) read from its bytes as
// GetPrivateProfileIntA reads them, without allocating: the watch of a
// reload (core/reload.h) takes the settings from the bytes it has just read,
// and the native reader (standin/profile_reader.h, which describes the rules)
// is built on the same pieces, so that both read alike; a test under Wine
// holds that reader against the Windows function on thousands of files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The file's text as 16-bit units into out, at most capacity of them (the
// text never has more units than the file has bytes, plus one); the count.
std::size_t decodeProfileUnits(std::string_view bytes, char16_t* out, std::size_t capacity);

// One line of a text: its units without the line break, and where the next
// one starts. nextProfileLine gives false once the text is used up.
struct ProfileLineCursor {
    std::u16string_view text;
    std::size_t start = 0;
    unsigned number = 0;  // of the line just given, 1-based (CR LF is one break)
};
bool nextProfileLine(ProfileLineCursor& cursor, std::u16string_view& line);

// What one line is. Names and values are trimmed and end at their first NUL.
struct ProfileLineParts {
    enum Kind { Blank, Comment, Section, Key, Bare } kind;  // Bare: a key without '='
    std::u16string_view name;                               // Section: its name; Key, Bare: the key
    std::u16string_view value;                              // Key: its value, quotes and all
};
ProfileLineParts profileLineParts(std::u16string_view line);

// Whether a name of the file is the name asked for (trimmed, matched
// without regard to ASCII case).
bool sameProfileName(std::u16string_view name, std::string_view asked);

// The value text of section/key in a decoded text: nothing when the section
// or key is not there or the key has no '='.
std::optional<std::u16string_view> profileValueText(std::u16string_view text, std::string_view section,
                                                    std::string_view key);

// A value text as GetPrivateProfileIntA converts it: one pair of matching
// quotes taken off, at most 29 units read, leading control units and spaces
// skipped, one sign, a prefix 0x, 0b or 0o (lower case only) for base 16, 2
// or 8, else decimal (a leading 0 too), digits up to the first other unit,
// wrapping in 32 bits. Nothing for an empty text: the caller's default.
std::optional<std::uint32_t> profileValueInt(std::u16string_view value);
