#include "core/log_text.h"

std::uint32_t appendLogText(char* out, std::uint32_t at, std::uint32_t size, const char* text, std::uint32_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::uint32_t i = 0; i < length && at < size;) {
        const std::uint32_t sequence = printableSequence(bytes + i, length - i);
        if (sequence == 0) {
            out[at++] = '?';
            ++i;
            continue;
        }
        if (size - at < sequence) break;
        for (std::uint32_t k = 0; k < sequence; ++k) out[at++] = text[i + k];
        i += sequence;
    }
    return at;
}

std::uint32_t appendLogText(char* out, std::uint32_t at, std::uint32_t size, const char* text) {
    std::uint32_t length = 0;
    while (text[length] != '\0') ++length;
    return appendLogText(out, at, size, text, length);
}

void utf8OfWide(const std::uint16_t* text, std::uint32_t count, char* out, std::uint32_t size) {
    if (size == 0) return;
    std::uint32_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = '?';
        char sequence[4];
        std::uint32_t length = 0;
        if (c < 0x80) {
            sequence[length++] = static_cast<char>(c);
        } else if (c < 0x800) {
            sequence[length++] = static_cast<char>(0xC0 | c >> 6);
            sequence[length++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            sequence[length++] = static_cast<char>(0xE0 | c >> 12);
            sequence[length++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            sequence[length++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            sequence[length++] = static_cast<char>(0xF0 | c >> 18);
            sequence[length++] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
            sequence[length++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            sequence[length++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        if (size - 1 - at < length) break;
        for (std::uint32_t k = 0; k < length; ++k) out[at++] = sequence[k];
    }
    out[at] = '\0';
}
