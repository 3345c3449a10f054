// The native settings reader against GetPrivateProfileIntA itself, under
// Wine, on thousands of generated files: every encoding the Windows reader
// knows and one it does not, every kind of line break, blanks, comments,
// quotes, signs, prefixes, overflow, junk, NUL bytes, repeated keys and
// sections, odd case. Every read must give the same value, and the default
// exactly where the native reader finds none. The seed is fixed, so a
// failure repeats; TAMRIX_PROFILE_SEED runs another set.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "standin/profile_reader.h"

namespace {

constexpr int kFiles = 2000;

struct Setting {
    const char* section;
    const char* key;
};
constexpr Setting kModuleSettings[] = {
    {"System", "Info"},   {"System", "NoLandFM"}, {"System", "DateDir"},  {"System", "ExtraSQs"},
    {"System", "FrontGuns"}, {"Gun", "Unjam"},    {"Gun", "Tamrix"},      {"Gun", "TamrixDT"},
    {"Wind", "Velocity"}, {"Wind", "Angle"},      {"Engine", "Type"},     {"Engine", "A"},
    {"Engine", "B"},      {"Engine", "Damage"},   {"Engine", "Chances"},  {"Engine", "Temperature"},
    {"Engine", "Pressure"},
};

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    // A file's bytes.
    std::string file() {
        std::u16string text;
        const int lines = pick(0, 40);
        breaks_ = pick(0, 3);
        section_.clear();
        if (chance(50)) {
            // Laid out as a user writes it: each section once, its keys under it, now and then a stray line.
            for (const char* section : {"System", "Gun", "Wind", "Engine"}) {
                section_ = section;
                text += blanks() + u"[" + blanks() + oddCase(section) + blanks() + u"]" + lineBreak();
                for (const Setting& s : kModuleSettings) {
                    if (section_ != s.section || chance(20)) continue;
                    text += (chance(90) ? blanks() + oddCase(s.key) + blanks() + u"=" + blanks() + value() + blanks()
                                        : line()) +
                            lineBreak();
                }
            }
            return encode(text);
        }
        for (int i = 0; i < lines; ++i) {
            text += line();
            if (i + 1 < lines || chance(80)) text += lineBreak();
        }
        return encode(text);
    }

    std::uint32_t draw() { return static_cast<std::uint32_t>(random_()); }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool chance(int percent) { return pick(1, 100) <= percent; }
    template <typename T, std::size_t N>
    const T& oneOf(const T (&items)[N]) {
        return items[static_cast<std::size_t>(pick(0, static_cast<int>(N) - 1))];
    }

    static std::u16string units(const std::string& ascii) {
        std::u16string out;
        for (const char c : ascii) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        return out;
    }

    std::u16string lineBreak() {
        static const char16_t* const kBreaks[] = {u"\n", u"\r\n", u"\r", u"\n\r"};
        return breaks_ < 3 ? kBreaks[breaks_] : oneOf(kBreaks);
    }

    std::u16string blanks() {
        static const char* const kBlanks[] = {"", "", "", " ", "  ", "\t", " \t", "\x1A", "\x0B", "\x0C"};
        std::u16string out = units(oneOf(kBlanks));
        if (chance(3)) out.push_back(static_cast<char16_t>(pick(1, 31)));
        if (chance(2)) out.push_back(u'\0');
        return out;
    }

    std::u16string oddCase(std::string name) {
        const int style = pick(0, 5);
        for (char& c : name) {
            if (style == 1) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (style == 2) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (style == 3 && chance(50)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)) ^ 0x20);
        }
        if (chance(3) && !name.empty()) name.erase(static_cast<std::size_t>(pick(0, static_cast<int>(name.size()) - 1)), 1);
        return units(name);
    }

    std::u16string sectionName() {
        static const char* const kSections[] = {"System", "Gun", "Wind", "Engine", "Engine", "Weather", ""};
        section_ = oneOf(kSections);
        return oddCase(section_);
    }

    // Mostly a key of the section last opened, else any.
    std::u16string keyName() {
        const Setting* s = &oneOf(kModuleSettings);
        for (int tries = 0; chance(90) && tries < 40 && section_ != s->section; ++tries) s = &oneOf(kModuleSettings);
        return oddCase(s->key);
    }

    std::u16string digits(const char* alphabet, int count) {
        std::u16string out;
        const int size = static_cast<int>(std::char_traits<char>::length(alphabet));
        for (int i = 0; i < count; ++i) out.push_back(static_cast<char16_t>(alphabet[pick(0, size - 1)]));
        return out;
    }

    std::u16string number() {
        static const char* const kSigns[] = {"", "", "", "-", "+", "--", "+-", "- "};
        static const char* const kPrefixes[] = {"", "", "", "0x", "0X", "0b", "0B", "0o", "0O", "0", "00"};
        static const char* const kAlphabets[] = {"0123456789", "0123456789", "01", "01234567", "0123456789abcdefABCDEF"};
        static const char* const kJunk[] = {"", "", "", "abc", " 5", ";c", ".5", "e3", ",2", "x", "\"", "'"};
        const int length = chance(15) ? pick(10, 45) : pick(0, 6);
        std::u16string out = units(oneOf(kSigns)) + units(oneOf(kPrefixes)) + digits(oneOf(kAlphabets), length) +
                             units(oneOf(kJunk));
        if (chance(5)) out.insert(out.begin(), static_cast<char16_t>(pick(1, 32)));
        if (chance(3)) out.insert(out.begin() + pick(0, static_cast<int>(out.size())), u'\0');
        if (chance(3)) out.insert(out.begin() + pick(0, static_cast<int>(out.size())), nonAscii());
        return out;
    }

    std::u16string value() {
        std::u16string text = number();
        const int quoting = pick(0, 12);
        if (quoting == 0) text = u"\"" + text + u"\"";
        if (quoting == 1) text = u"'" + text + u"'";
        if (quoting == 2) text = u"\"" + text;
        if (quoting == 3) text = u"'" + text + u"\"";
        if (quoting == 4) text = u"\"" + units(std::string(static_cast<std::size_t>(pick(0, 4)), ' ')) + text + u"\"";
        return text;
    }

    char16_t nonAscii() {
        static const char16_t kChars[] = {0xE9, 0xC9, 0xA0, 0x85, 0xFF, 0x3000, 0xFEFF, 0xFF15, 0x0663, 0x212A, 0x017F};
        return oneOf(kChars);
    }

    std::u16string line() {
        const int kind = pick(0, 99);
        if (kind < 10) {
            std::u16string out = blanks() + u"[" + blanks() + sectionName() + blanks();
            if (!chance(5)) out += u"]";
            if (chance(8)) out += units(oneOf({" junk", "]", " ; note", "=1"}));
            return out;
        }
        if (kind < 13) return blanks() + units(oneOf({";", "; a comment", "#K=1", ";Type=5"}));
        if (kind < 15) return blanks();
        if (kind < 16) return units(std::string(static_cast<std::size_t>(pick(100, 3000)), 'x'));
        std::u16string out = blanks() + keyName() + blanks();
        if (chance(6)) return out;  // no '='
        out += u"=" + blanks();
        if (!chance(8)) out += value();
        return out + blanks();
    }

    std::string encode(const std::u16string& text) {
        const int encoding = pick(0, 9);
        std::string out;
        if (encoding <= 3) {  // one byte a unit, as a Windows-1252 file
            for (const char16_t c : text) out.push_back(static_cast<char>(c < 0x100 ? c : '?'));
            if (chance(3)) out.insert(0, "\xEF\xBB");
            return out;
        }
        if (encoding <= 5) {
            out = "\xEF\xBB\xBF";
            for (const char16_t c : text) {
                if (c < 0x80) {
                    out.push_back(static_cast<char>(c));
                } else if (c < 0x800) {
                    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
                    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                } else {
                    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
                    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
                    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
                }
                if (chance(1)) out += oneOf({"\xC3", "\xFF", "\x80", "\xE2\x82", "\xED\xA0\x80"});
            }
            return out;
        }
        const bool bigEndian = encoding == 8;
        if (encoding != 9) out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";  // 9: UTF-16 without a mark
        for (const char16_t c : text) {
            const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
            out += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        // An odd last byte makes a unit of unknown value: only on a line of its own is its effect known.
        if (chance(5)) out += bigEndian ? std::string{'\0', '\n', 'x'} : std::string{'\n', '\0', 'x'};
        return out;
    }

    std::mt19937 random_;
    int breaks_ = 0;
    std::string section_;
};

std::string shown(const std::string& bytes) {
    std::string out;
    char hex[5];
    for (const char c : bytes) {
        const unsigned u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\') {
            out.push_back(c);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            out += hex;
        }
    }
    return out;
}

TEST(ReaderVsWindows, EveryGeneratedFileReadsTheSame) {
    unsigned seed = 20261224;
    if (const char* given = std::getenv("TAMRIX_PROFILE_SEED")) seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    Generator generator(seed);
    int reads = 0, found = 0, mismatches = 0;
    for (int n = 0; n < kFiles && mismatches < 10; ++n) {
        const std::string bytes = generator.file();
        char name[32];
        std::snprintf(name, sizeof name, ".\\generated%05d.ini", n);
        std::FILE* out = std::fopen(name, "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        bool same = true;
        for (const Setting& s : kModuleSettings) {
            const std::optional<std::uint32_t> native = profileInt(bytes, s.section, s.key);
            // A default drawn afresh for each read: a file value equal to it by chance is one in 2^32.
            const INT fallback = static_cast<INT>(generator.draw());
            const UINT windows = GetPrivateProfileIntA(s.section, s.key, fallback, name);
            const UINT expected = native ? *native : static_cast<UINT>(fallback);
            ++reads;
            if (native) ++found;
            if (windows != expected) {
                same = false;
                ADD_FAILURE() << name << " [" << s.section << "] " << s.key << ": Windows " << static_cast<INT>(windows)
                              << ", native " << (native ? std::to_string(static_cast<INT>(*native)) : "the default")
                              << "\n  file: " << shown(bytes);
            }
        }
        if (same) {
            std::remove(name);
        } else {
            ++mismatches;  // the file stays for a look
        }
    }
    std::printf("seed %u: %d reads compared, %d of them of a value in the file\n", seed, reads, found);
}

}  // namespace
