#include "core/profile_scan.h"

namespace {

// A part of a view, clamped to it. The views' own substr throws where the
// start lies past the end, and the module is built without exceptions: one
// throw would bring the runtime's exception support into Tamrix.dll.
template <class View>
View part(View view, std::size_t start, std::size_t count = View::npos) {
    if (start > view.size()) start = view.size();
    const std::size_t left = view.size() - start;
    return View(view.data() + start, count < left ? count : left);
}

constexpr char16_t kReplacement = 0xFFFD;

// Units written into a buffer that may be full.
struct UnitSink {
    char16_t* out;
    std::size_t capacity;
    std::size_t count = 0;
    void put(char16_t unit) {
        if (count < capacity) out[count++] = unit;
    }
};

// What one UTF-8 sequence at bytes[i] decodes to; advances i past it. A byte
// that starts no valid sequence becomes one replacement unit on its own, so
// no ASCII byte (a line break, a '=') is ever swallowed.
void decodeUtf8(std::string_view bytes, std::size_t& i, UnitSink& out) {
    const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned lead = byteAt(i);
    if (lead < 0x80) {
        out.put(static_cast<char16_t>(lead));
        ++i;
        return;
    }
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead <= 0xDF ? 2 : 0;
    if (lead >= 0xF5) length = 0;
    std::uint32_t code = length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
    bool valid = length != 0 && i + length <= bytes.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
        const unsigned next = byteAt(i + k);
        valid = (next & 0xC0u) == 0x80u;
        code = (code << 6) | (next & 0x3Fu);
    }
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (!valid || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        out.put(kReplacement);
        ++i;
        return;
    }
    i += length;
    if (code < 0x10000) {
        out.put(static_cast<char16_t>(code));
    } else {
        code -= 0x10000;
        out.put(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.put(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    }
}

bool blank(char16_t c) { return c == u'\t' || c == 0x0B || c == 0x0C || c == u' ' || c == 0x1A; }

// Trimmed of blanks, then ended at the first NUL.
std::u16string_view nameOf(std::u16string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    text = part(text, b, e - b);
    return part(text, 0, text.find(u'\0'));
}

char16_t asciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

int digitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 99;
}

}  // namespace

std::size_t decodeProfileUnits(std::string_view bytes, char16_t* out, std::size_t capacity) {
    UnitSink sink{out, capacity};
    const auto starts = [&](std::string_view mark) { return part(bytes, 0, mark.size()) == mark; };
    if (starts("\xEF\xBB\xBF")) {
        for (std::size_t i = 3; i < bytes.size();) decodeUtf8(bytes, i, sink);
    } else if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        const bool bigEndian = bytes[0] == '\xFE';
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            const unsigned first = static_cast<unsigned char>(bytes[i]);
            const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
            sink.put(static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first));
        }
        // The Windows reader makes a last unit of an odd byte and whatever
        // lies past the file in its memory: a unit of no known value.
        if (bytes.size() % 2 != 0) sink.put(kReplacement);
    } else {
        for (const char c : bytes) sink.put(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    return sink.count;
}

bool nextProfileLine(ProfileLineCursor& cursor, std::u16string_view& line) {
    const std::u16string_view text = cursor.text;
    if (cursor.start > text.size()) return false;
    std::size_t end = cursor.start;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    line = part(text, cursor.start, end - cursor.start);
    cursor.start = end + 1;
    if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ++cursor.start;
    ++cursor.number;
    // A text that ends with a line break has no empty line after it.
    return !(end == text.size() && line.empty() && cursor.number > 1);
}

ProfileLineParts profileLineParts(std::u16string_view line) {
    std::size_t first = 0;
    while (first < line.size() && blank(line[first])) ++first;
    const std::size_t close = line.rfind(u']');
    const std::size_t equals = line.find(u'=');
    if (first == line.size()) return {ProfileLineParts::Blank, {}, {}};
    if (line[first] == u';') return {ProfileLineParts::Comment, {}, {}};
    if (line[first] == u'[' && close != std::u16string_view::npos && close > first)
        return {ProfileLineParts::Section, nameOf(part(line, first + 1, close - first - 1)), {}};
    if (equals != std::u16string_view::npos)
        return {ProfileLineParts::Key, nameOf(part(line, 0, equals)), nameOf(part(line, equals + 1))};
    return {ProfileLineParts::Bare, nameOf(line), {}};
}

bool sameProfileName(std::u16string_view name, std::string_view asked) {
    std::size_t b = 0, e = asked.size();
    while (b < e && blank(static_cast<unsigned char>(asked[b]))) ++b;
    while (e > b && blank(static_cast<unsigned char>(asked[e - 1]))) --e;
    asked = part(asked, b, e - b);
    if (name.size() != asked.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (asciiLower(name[i]) != asciiLower(static_cast<char16_t>(static_cast<unsigned char>(asked[i]))))
            return false;
    }
    return true;
}

std::optional<std::u16string_view> profileValueText(std::u16string_view text, std::string_view section,
                                                    std::string_view key) {
    // Keys before the first section are in the section without a name. Only
    // the first section of a name is read (a later one of the same name never
    // counts): the one being read ends at the next section line.
    bool inSection = sameProfileName(u"", section);
    ProfileLineCursor cursor{text};
    std::u16string_view line;
    while (nextProfileLine(cursor, line)) {
        const ProfileLineParts parts = profileLineParts(line);
        if (parts.kind == ProfileLineParts::Section) {
            if (inSection) return std::nullopt;
            inSection = sameProfileName(parts.name, section);
        } else if (inSection && (parts.kind == ProfileLineParts::Key || parts.kind == ProfileLineParts::Bare) &&
                   sameProfileName(parts.name, key)) {
            if (parts.kind == ProfileLineParts::Bare) return std::nullopt;
            return parts.value;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> profileValueInt(std::u16string_view value) {
    constexpr std::size_t kRead = 29;
    std::u16string_view text = part(value, 0, kRead);
    if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0]) {
        // The closing quote is dropped only when the text after the opening
        // one fits in 30 units; a longer one loses the units past 29.
        const std::u16string_view quoted = part(value, 1);
        text = part(quoted, 0, kRead);
        if (quoted.size() <= kRead + 1) text.remove_suffix(1);
    }
    if (text.empty()) return std::nullopt;

    std::size_t i = 0;
    while (i < text.size() && text[i] >= 1 && text[i] <= u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == u'0') {
        const char16_t mark = text[i + 1];
        base = mark == u'x' ? 16 : mark == u'b' ? 2 : mark == u'o' ? 8 : 10;
        if (base != 10) i += 2;
    }
    std::uint32_t result = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i]);
        if (digit >= static_cast<int>(base)) break;
        result = result * base + static_cast<std::uint32_t>(digit);
    }
    return negative ? 0u - result : result;
}
