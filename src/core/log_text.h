// Text as Tamrix.log holds it: UTF-8, printable characters only. What the
// module writes there and what the tool reads back go through the same
// test, so that no byte of a damaged or foreign file reaches a terminal as
// a control character or as half a character.
#pragma once

#include <cstdint>

// The length of the well-formed UTF-8 sequence of a printable character
// that begins at text (at most left bytes long), or 0 where none begins:
// a control character (C0, DEL or C1), a stray or missing continuation
// byte, an overlong form, a surrogate, a code point above U+10FFFF.
inline std::uint32_t printableSequence(const unsigned char* text, std::uint32_t left) {
    if (left == 0) return 0;
    const unsigned char lead = text[0];
    if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
    std::uint32_t length = 0, low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    if (length == 0 || length > left || text[1] < low || text[1] > high) return 0;
    for (std::uint32_t i = 2; i < length; ++i)
        if ((text[i] & 0xC0) != 0x80) return 0;
    if (lead == 0xC2 && text[1] <= 0x9F) return 0;  // U+0080..U+009F, the C1 controls
    return length;
}

// Copies length bytes of text into out from at as the log takes them:
// each printable sequence whole, every other byte as '?'; never past size,
// never cutting a sequence. Returns the new end.
std::uint32_t appendLogText(char* out, std::uint32_t at, std::uint32_t size, const char* text, std::uint32_t length);

// The same of a NUL-terminated text.
std::uint32_t appendLogText(char* out, std::uint32_t at, std::uint32_t size, const char* text);

// UTF-16 (count units, as the wide calls and the loader give names) as
// UTF-8 into out, NUL-terminated within size bytes; an unpaired surrogate
// as '?', and nothing of a character that does not fit whole.
void utf8OfWide(const std::uint16_t* text, std::uint32_t count, char* out, std::uint32_t size);
