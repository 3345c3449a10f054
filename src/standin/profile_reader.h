// Windows profile files (Tamrix.ini) as GetPrivateProfileIntA reads them, for
// the native build and for the warnings of the tool. Every rule here was
// found by running the Windows function under Wine on files made for it; a
// test there compares the two on thousands of generated files.
//
// The text: UTF-8 after its byte-order mark, UTF-16 (either byte order)
// after its own, anything else one unit a byte. Lines end at CR or LF. A
// line whose first non-blank unit is ';' is a comment, one that starts with
// '[' and holds a ']' names a section (up to its last ']'), one with an '='
// is a key and its value (from the first '='), and any other a key without
// a value. Names and values are trimmed of tab, VT, FF, space and ^Z and end
// at their first NUL. Keys before the first section belong to a section
// without a name. Names match without regard to ASCII case; the first
// section of a name counts and the first key of a name in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file's text as 16-bit units (surrogate pairs left as they are).
std::u16string decodeProfileText(std::string_view bytes);

struct ProfileLine {
    enum Kind { Blank, Comment, Section, Key, Bare };  // Bare: a key without '='
    Kind kind;
    unsigned number;       // 1-based, as an editor counts them (CR LF is one break)
    std::u16string name;   // Section: its name; Key, Bare: the key
    std::u16string value;  // Key: its value, quotes and all
    bool counts;           // Section: the first of its name; Key, Bare: in a section that counts
};

// The lines of a decoded text. Keys before any section count (they are in
// the section without a name).
std::vector<ProfileLine> profileLines(std::u16string_view text);

// Whether a name of the file is the name asked for (trimmed, matched
// without regard to ASCII case).
bool sameProfileName(std::u16string_view name, std::string_view asked);

// The value text of section/key: nothing when the section or key is not
// there or the key has no '='.
std::optional<std::u16string> profileValue(const std::vector<ProfileLine>& lines, std::string_view section,
                                           std::string_view key);

// A value text as GetPrivateProfileIntA converts it: one pair of matching
// quotes taken off, at most 29 units read, leading control units and spaces
// skipped, one sign, a prefix 0x, 0b or 0o (lower case only) for base 16, 2
// or 8, else decimal (a leading 0 too), digits up to the first other unit,
// wrapping in 32 bits. Nothing for an empty text: the caller's default.
std::optional<std::uint32_t> profileValueInt(std::u16string_view value);

// Both at once: what GetPrivateProfileIntA gives for section/key of a file
// with these bytes, nothing where it gives the caller's default.
std::optional<std::uint32_t> profileInt(std::string_view fileBytes, std::string_view section, std::string_view key);
