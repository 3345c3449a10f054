// The warnings about the text of a settings file: what the module's reader
// passes over or reads differently from what it looks like. The text is
// taken apart by the reader the native module uses, which reads a file as
// the Windows one does.
#include "settings_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string_view>

#include "edit_distance.h"
#include "settings_catalog.h"
#include "standin/profile_reader.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A name or value of the file for the terminal: UTF-8, control characters
// as \xNN, so that no byte of the file reaches the terminal raw.
std::string shownText(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        char buffer[8];
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
            out += buffer;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A text of a file read a byte a unit (one without a byte-order mark) as
// its author typed it: editors that write no mark mostly write UTF-8, so
// bytes that are valid UTF-8 are shown as the characters they encode (a
// degree sign, not two Latin-1 letters); any other text as it was read.
std::u16string asTyped(std::u16string_view units) {
    std::string bytes = "\xEF\xBB\xBF";
    for (const char16_t unit : units) {
        if (unit > 0xFF) return std::u16string(units);
        bytes += static_cast<char>(unit);
    }
    const std::u16string typed = decodeProfileText(bytes);
    return typed.find(u'\uFFFD') == std::u16string::npos ? typed : std::u16string(units);
}

const SettingInfo* findSetting(const std::string& section, const std::string& key) {
    for (const SettingInfo& s : kSettings) {
        if (lower(s.section) == lower(section) && lower(s.key) == lower(key)) return &s;
    }
    return nullptr;
}

const SettingInfo* settingInAnySection(const std::string& key) {
    for (const SettingInfo& s : kSettings) {
        if (lower(s.key) == lower(key)) return &s;
    }
    return nullptr;
}

bool knownSection(const std::string& section) {
    for (const SettingInfo& s : kSettings) {
        if (lower(s.section) == lower(section)) return true;
    }
    return false;
}

// Edits from a to b without regard to case.
std::size_t caselessDistance(const std::string& a, const std::string& b) { return editDistance(lower(a), lower(b)); }

// A near miss: one edit away for a short name, two for a longer one.
bool nearMiss(const std::string& typed, const std::string& known) {
    const std::size_t distance = caselessDistance(typed, known);
    return typed.size() > 2 && distance > 0 && distance <= (known.size() <= 4 ? 1u : 2u);
}

std::string suggestedKey(const std::string& key, const std::string& section) {
    const SettingInfo* best = nullptr;
    for (const SettingInfo& s : kSettings) {
        if (!nearMiss(key, s.key)) continue;
        const bool here = lower(s.section) == lower(section);
        if (best == nullptr || caselessDistance(key, s.key) < caselessDistance(key, best->key) ||
            (here && caselessDistance(key, s.key) == caselessDistance(key, best->key)))
            best = &s;
    }
    if (best == nullptr) return "";
    return lower(best->section) == lower(section) ? std::string(" (did you mean ") + best->key + "?)"
                                                  : std::string(" (did you mean ") + best->key + " in [" + best->section + "]?)";
}

std::string suggestedSection(const std::string& section) {
    for (const char* known : {"System", "Gun", "Wind", "Engine"}) {
        if (nearMiss(section, known)) return std::string(" (did you mean [") + known + "]?)";
    }
    return "";
}

// What a value text says when a user writes it: a sign, then decimal
// digits or a lower-case 0x, 0b or 0o and digits of that base, and nothing
// else. False for anything else; magnitude saturates far above 32 bits.
bool plainNumber(std::u16string_view text, bool& negative, std::uint64_t& magnitude, bool& leadingZero) {
    if (text.size() >= 2 && (text[0] == u'"' || text[0] == u'\'') && text.back() == text[0])
        text = text.substr(1, text.size() - 2);
    std::size_t i = 0;
    negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'b' || text[i + 1] == u'o')) {
        base = text[i + 1] == u'x' ? 16 : text[i + 1] == u'b' ? 2 : 8;
        i += 2;
    }
    leadingZero = base == 10 && i + 1 < text.size() && text[i] == u'0';
    if (i == text.size()) return false;
    magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        const unsigned digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10u
                               : c >= u'A' && c <= u'F' ? c - u'A' + 10u : 99u;
        if (digit >= base) return false;
        magnitude = magnitude > (1ull << 40) ? magnitude : magnitude * base + digit;
    }
    return true;
}

// What the value text of a setting reads as where a user may not expect it.
void valueTextWarning(const std::string& where, const SettingInfo& setting, std::u16string_view text,
                      const std::string& shown, std::uint32_t read, std::vector<std::string>& warnings) {
    const std::string quoted = std::string(setting.key) + " = \"" + shown + "\"";
    const std::string readAs = shownValue(setting, read);
    bool negative = false, leadingZero = false;
    std::uint64_t magnitude = 0;
    if (!plainNumber(text, negative, magnitude, leadingZero)) {
        const bool upperPrefix = text.size() > 1 && text[0] == u'0' && (text[1] == u'X' || text[1] == u'B' || text[1] == u'O');
        warnings.push_back(where + quoted + " is not a whole number: the module reads only the digits it starts with" +
                           (upperPrefix ? " (only a lower-case 0x, 0b or 0o starts another base)" : "") +
                           ", here " + readAs);
        return;
    }
    const std::int64_t meant = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (meant < INT32_MIN || meant > static_cast<std::int64_t>(UINT32_MAX)) {
        warnings.push_back(where + quoted + " does not fit in 32 bits: the module reads " + readAs);
    } else if (static_cast<std::uint32_t>(meant) != read) {
        warnings.push_back(where + quoted + " is read as " + readAs + ": the module reads no more than 29 characters");
    } else if (leadingZero) {
        warnings.push_back(where + quoted + " is read as the decimal " + readAs +
                           ": a leading 0 does not make a number octal here (0o17 is octal 15)");
    }
}

// Where the settings reader of Windows differs from Wine's (which the
// module's reads here follow): what the game does on Windows with this file.
//
// A UTF-8 byte-order mark: Windows' reader does not know it, so its three
// bytes stand before the first line's text. A section header on line 1 is
// then no header: Windows does not find that section, every key in it takes
// its default, and a later section of the same name counts in its place.
// Wine's reader skips the mark and finds the section.
//
// UTF-16 big-endian after its mark: Wine reads it; whether Windows does is
// not known here, so the warning says so.
class WindowsReading {
public:
    WindowsReading(const std::string& bytes, const std::vector<ProfileLine>& lines) {
        utf16BigEndian_ = bytes.compare(0, 2, "\xFE\xFF") == 0;
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return;
        for (const ProfileLine& line : lines) {
            if (line.kind == ProfileLine::Blank) continue;
            if (line.number == 1 && line.kind == ProfileLine::Section) lost_ = line.name;
            return;
        }
    }

    // Notes a key of the file as the module reads it under Wine.
    void key(const std::string& section, bool firstOfName, const SettingInfo& setting, const SettingRead& read) {
        if (lost_.empty() || !firstOfName || !sameProfileName(lost_, section) || !read.fromFile ||
            read.value == static_cast<std::uint32_t>(setting.defaultValue))
            return;
        lostKeys_.push_back(std::string(setting.key) + " = " + shownValue(setting, read.value) + " is " +
                            shownValue(setting, static_cast<std::uint32_t>(setting.defaultValue)));
    }
    // A section header of the file after the first line.
    void section(const std::string& name, const ProfileLine& line) {
        if (!lost_.empty() && line.number != 1 && sameProfileName(lost_, name) && laterSection_.empty())
            laterSection_ = "; the [" + name + "] of line " + std::to_string(line.number) + " is read in its place";
    }

    void warn(std::vector<std::string>& warnings, std::size_t at, const std::string& shownName) const {
        if (utf16BigEndian_)
            warnings.insert(warnings.begin() + static_cast<std::ptrdiff_t>(at),
                            "the file is UTF-16 big-endian: Wine reads it, but whether Windows does is not known "
                            "here; save it as UTF-16 LE or as plain text to be sure");
        if (lost_.empty()) return;
        std::string keys;
        for (const std::string& key : lostKeys_) keys += (keys.empty() ? " (" : ", ") + key;
        if (!keys.empty()) keys += ")";
        warnings.insert(warnings.begin() + static_cast<std::ptrdiff_t>(at),
                        "line 1: the file starts with a UTF-8 byte-order mark: on Windows the game does not find "
                        "the section [" + shownName + "] of line 1 (Wine's reader does), and every key in it takes "
                        "its default there" + keys + laterSection_ + ". Save the file without the mark (in "
                        "Notepad: \"UTF-8\", not \"UTF-8 with BOM\"), or start it with a blank line");
    }

private:
    std::u16string lost_;  // the section Windows does not find
    std::string laterSection_;
    std::vector<std::string> lostKeys_;
    bool utf16BigEndian_ = false;
};

}  // namespace

void lintSettingsText(const std::string& bytes, const StartUp& run, std::vector<std::string>& warnings) {
    std::string section;
    bool beforeAnySection = true, sectionCounts = true;
    std::set<std::string> keysSeen;
    const std::u16string text = decodeProfileText(bytes);
    const std::vector<ProfileLine> lines = profileLines(text);
    WindowsReading windows(bytes, lines);
    const std::size_t firstWarning = warnings.size();
    std::string firstSection;
    // Only a text read a byte a unit has as many units as the file has bytes
    // (a byte-order mark takes bytes of its own).
    const bool bytewise = text.size() == bytes.size();
    const auto shown = [&](std::u16string_view units) {
        return shownText(bytewise ? asTyped(units) : std::u16string(units));
    };
    for (const ProfileLine& line : lines) {
        const std::string where = "line " + std::to_string(line.number) + ": ";
        const std::string name = shown(line.name);
        if (line.kind == ProfileLine::Blank || line.kind == ProfileLine::Comment) continue;
        if (line.kind == ProfileLine::Section) {
            windows.section(name, line);
            if (beforeAnySection) firstSection = name;
            section = name;
            beforeAnySection = false;
            sectionCounts = line.counts;
            if (!knownSection(section)) {
                warnings.push_back(where + "unknown section [" + section + "]: the module reads nothing from it" +
                                   suggestedSection(section));
            } else if (!sectionCounts) {
                warnings.push_back(where + "second section [" + section +
                                   "]: only the first section of a name is read, this one is ignored");
            }
            continue;
        }
        if (!name.empty() && name[0] == '#') {
            warnings.push_back(where + "'#' does not start a comment here, only ';' does: \"" + name +
                               "\" is read as a key and ignored");
            continue;
        }
        const SettingInfo* setting = beforeAnySection ? nullptr : findSetting(section, name);
        if (line.kind == ProfileLine::Bare && (setting == nullptr || !sectionCounts)) {
            warnings.push_back(where + "no '=' in \"" + name + "\": the line is ignored");
            continue;
        }
        if (beforeAnySection) {
            warnings.push_back(where + name + " stands before any section: it is ignored");
            continue;
        }
        if (!knownSection(section) || !sectionCounts) continue;
        if (setting == nullptr) {
            const SettingInfo* elsewhere = settingInAnySection(name);
            warnings.push_back(where + "unknown key " + name + " in [" + section + "]: it is ignored" +
                               (elsewhere ? std::string("; ") + elsewhere->key + " belongs in [" + elsewhere->section + "]"
                                          : suggestedKey(name, section)));
            continue;
        }
        if (!keysSeen.insert(lower(setting->section) + "." + lower(setting->key)).second) {
            warnings.push_back(where + "second " + setting->key + " in [" + setting->section +
                               "]: the first one counts, this one is ignored");
            continue;
        }
        const SettingRead* read = findRead(run, setting->section, setting->key);
        if (read == nullptr) {
            // Start-up reads Chances only while Damage is on.
            warnings.push_back(std::string(where) + "Engine " + setting->key + " is not read while Damage is 0: it does nothing");
            continue;
        }
        if (line.kind == ProfileLine::Bare) {
            warnings.push_back(where + setting->key + " has no '=': the module takes the default " +
                               std::to_string(setting->defaultValue) + ", and a later " + setting->key +
                               " in [" + setting->section + "] does not count");
        } else if (!read->fromFile) {
            warnings.push_back(where + setting->key + " has no value: the default " +
                               std::to_string(setting->defaultValue) + " is used");
        } else {
            windows.key(section, sectionCounts, *setting, *read);
            valueTextWarning(where, *setting, line.value, shown(line.value), read->value, warnings);
        }
    }
    windows.warn(warnings, firstWarning, firstSection);
}

std::string shownValue(const SettingInfo& s, std::uint32_t value) {
    return s.isSigned ? std::to_string(static_cast<std::int32_t>(value)) : std::to_string(value);
}
