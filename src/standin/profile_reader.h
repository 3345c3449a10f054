// Windows profile files (Tamrix.ini) as GetPrivateProfileIntA reads them, for
// the native build and for the warnings of the tool, built on the pieces of
// core/profile_scan.h that the module's reload reads its bytes with. Every
// rule here was found by running the Windows function under Wine on files
// made for it; a test there compares the two on thousands of generated files.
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

#include "core/profile_scan.h"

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

// Both at once: what GetPrivateProfileIntA gives for section/key of a file
// with these bytes, nothing where it gives the caller's default.
std::optional<std::uint32_t> profileInt(std::string_view fileBytes, std::string_view section, std::string_view key);
