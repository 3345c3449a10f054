// tamrix check: the settings as the module reads them, what follows from
// them, and a warning for every value the module clamps, ignores or reads
// in a way a user may not expect. The text is taken apart by the reader
// the native module uses, which reads a file as the Windows one does.
#include "check.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "engine/atmosphere.h"
#include "module_run.h"
#include "settings_catalog.h"
#include "standin/profile_reader.h"

namespace {

// The cast to unsigned char matters: std::tolower is undefined for a negative value, which a byte
// of 0x80 or above would be where char is signed.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An empty file is read as a success with no bytes: inserting nothing sets the fail bit of the
// string stream, and only the file stream is asked. When the file cannot be opened, bytes is left
// as it was.
bool readBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return !in.bad();
}

// A name or value of the file for the terminal: UTF-8, control characters
// as \xNN, so that no byte of the file reaches the terminal raw.
std::string shownText(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        // A surrogate pair becomes one code point, and the ++i steps over its second half. D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The test on i + 1 keeps a high half
        // at the very end of the text from reading past it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Half a pair on its own has no UTF-8 form, so the replacement character stands for it
            // and the output stays valid UTF-8.
            c = 0xFFFD;
        }
        char buffer[8];
        // Besides the codes below 0x20 this takes DEL and 0x80 to 0x9F, which some terminals obey
        // as control codes too. The value stays below 0xA0, so two hex digits are enough and the
        // buffer of 8 holds the text with room to spare.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            std::snprintf(buffer, sizeof buffer, "\\x%02X", static_cast<unsigned>(c));
            out += buffer;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte tells the length and each following byte carries six bits: U+00E9
            // gives 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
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

// Null means that the catalogue has no such key in that section. Otherwise the result points into
// kSettings, so its section and key carry the catalogue's spelling, which the warnings use in
// place of the user's.
const SettingInfo* findSetting(const std::string& section, const std::string& key) {
    for (const SettingInfo& s : kSettings) {
        if (lower(s.section) == lower(section) && lower(s.key) == lower(key)) return &s;
    }
    return nullptr;
}

// The first match in table order wins. It serves the hint for a key written under the wrong
// section, so it is asked only after findSetting has failed.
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

// Edits from a to b without regard to case (insertions, deletions,
// replacements, and a swap of neighbours as one).
std::size_t editDistance(const std::string& a, const std::string& b) {
    // d[i][j] is the cost of turning the first i bytes of x into the first j bytes of y. It counts
    // bytes, not characters, so a letter outside ASCII can cost more than one edit.
    const std::string x = lower(a), y = lower(b);
    std::vector<std::vector<std::size_t>> d(x.size() + 1, std::vector<std::size_t>(y.size() + 1));
    // Against an empty prefix the only way is to delete or insert every byte, so the first row and
    // column count up from 0.
    for (std::size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        for (std::size_t j = 1; j <= y.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (x[i - 1] != y[j - 1] ? 1u : 0u)});
            // Two crossed neighbours cost one edit on top of the prefixes before both: "agnle"
            // against "angle" is 1 here, where replacing both letters would make it 2. The bounds
            // on i and j keep the indices of i - 2 and j - 2 from going below 0.
            if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[x.size()][y.size()];
}

// A near miss: one edit away for a short name, two for a longer one.
bool nearMiss(const std::string& typed, const std::string& known) {
    // A distance of 0 is the same name but for case, which is no misspelling. A typed name of one
    // or two letters gets no hint, since it lies within an edit or two of too many names. "Typ"
    // for "Type" passes with 1 edit; a known name of four letters does not pass with 2.
    const std::size_t distance = editDistance(typed, known);
    return typed.size() > 2 && distance > 0 && distance <= (known.size() <= 4 ? 1u : 2u);
}

std::string suggestedKey(const std::string& key, const std::string& section) {
    // The smallest distance wins. On a tie a key of the section the user is in replaces the best
    // so far, so the likelier place is named; a tie from another section changes nothing. With no
    // near miss the text is empty and can be appended as it is.
    const SettingInfo* best = nullptr;
    for (const SettingInfo& s : kSettings) {
        if (!nearMiss(key, s.key)) continue;
        const bool here = lower(s.section) == lower(section);
        if (best == nullptr || editDistance(key, s.key) < editDistance(key, best->key) ||
            (here && editDistance(key, s.key) == editDistance(key, best->key)))
            best = &s;
    }
    if (best == nullptr) return "";
    return lower(best->section) == lower(section) ? std::string(" (did you mean ") + best->key + "?)"
                                                  : std::string(" (did you mean ") + best->key + " in [" + best->section + "]?)";
}

std::string suggestedSection(const std::string& section) {
    // These names are a list of their own beside kSettings: a section added to the catalogue gets
    // no hint until it is added here too. The first near miss in this order is taken.
    for (const char* known : {"System", "Gun", "Wind", "Engine"}) {
        if (nearMiss(section, known)) return std::string(" (did you mean [") + known + "]?)";
    }
    return "";
}

std::string shown(const SettingInfo& s, std::uint32_t value) {
    // The 32 bits are the same either way; only the catalogue's isSigned decides whether
    // 0xFFFFFFFF is shown as -1 or as 4294967295.
    return s.isSigned ? std::to_string(static_cast<std::int32_t>(value)) : std::to_string(value);
}

// What a value text says when a user writes it: a sign, then decimal
// digits or a lower-case 0x, 0b or 0o and digits of that base, and nothing
// else. False for anything else; magnitude saturates far above 32 bits.
bool plainNumber(std::u16string_view text, bool& negative, std::uint64_t& magnitude, bool& leadingZero) {
    // One matching pair of quotes around the value is taken off. The length test keeps a lone
    // quote from counting as both ends of a pair.
    if (text.size() >= 2 && (text[0] == u'"' || text[0] == u'\'') && text.back() == text[0])
        text = text.substr(1, text.size() - 2);
    std::size_t i = 0;
    negative = false;
    // The sign comes before the base prefix, so "-0x10" is negative with magnitude 16.
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'b' || text[i + 1] == u'o')) {
        base = text[i + 1] == u'x' ? 16 : text[i + 1] == u'b' ? 2 : 8;
        i += 2;
    }
    // A lone "0" is not marked, since a digit has to follow the zero. "017" is marked and "0x17"
    // is not, its prefix having been passed already.
    leadingZero = base == 10 && i + 1 < text.size() && text[i] == u'0';
    // Nothing left after the sign or the prefix means there is no number: an empty text, "+" and
    // "0x" all end here.
    if (i == text.size()) return false;
    magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A character that is no digit in any base becomes 99, so the one comparison below refuses
        // it along with digits too large for the base, such as the 2 in "0b12".
        const unsigned digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10u
                               : c >= u'A' && c <= u'F' ? c - u'A' + 10u : 99u;
        if (digit >= base) return false;
        // Once above 2^40 the magnitude stops growing. One more step from there at base 16 reaches
        // about 2^44, so 64 bits cannot overflow however long the text is, and the result is still
        // far too large to pass for a 32-bit value.
        magnitude = magnitude > (1ull << 40) ? magnitude : magnitude * base + digit;
    }
    return true;
}

// What the value text of a setting reads as where a user may not expect it.
void valueTextWarning(const std::string& where, const SettingInfo& setting, std::u16string_view text,
                      std::uint32_t read, std::vector<std::string>& warnings) {
    // Sets what the text plainly says beside the value the module really read. The tests run from
    // the gravest to the mildest and at most one of them warns, so a line gets one explanation.
    const std::string quoted = std::string(setting.key) + " = \"" + shownText(text) + "\"";
    const std::string readAs = shown(setting, read);
    bool negative = false, leadingZero = false;
    std::uint64_t magnitude = 0;
    if (!plainNumber(text, negative, magnitude, leadingZero)) {
        // plainNumber refuses upper-case prefixes because X, B and O are no decimal digits. The
        // extra hint is for a user who wrote "0X1F" and would not see why it failed.
        const bool upperPrefix = text.size() > 1 && text[0] == u'0' && (text[1] == u'X' || text[1] == u'B' || text[1] == u'O');
        warnings.push_back(where + quoted + " is not a whole number: the module reads only the digits it starts with" +
                           (upperPrefix ? " (only a lower-case 0x, 0b or 0o starts another base)" : "") +
                           ", here " + readAs);
        return;
    }
    // The magnitude saturates near 2^44, so it fits the signed type and can be negated without
    // overflow.
    const std::int64_t meant = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    // The range joins the signed and the unsigned one: -1 and 4294967295 are both accepted, being
    // the same 32 bits.
    if (meant < INT32_MIN || meant > static_cast<std::int64_t>(UINT32_MAX)) {
        warnings.push_back(where + quoted + " does not fit in 32 bits: the module reads " + readAs);
    } else if (static_cast<std::uint32_t>(meant) != read) {
        warnings.push_back(where + quoted + " is read as " + readAs + ": the module reads no more than 29 characters");
    } else if (leadingZero) {
        warnings.push_back(where + quoted + " is read as the decimal " + readAs +
                           ": a leading 0 does not make a number octal here (0o17 is octal 15)");
    }
}

// Warnings about the text itself: what the module's reader passes over or
// reads differently from what it looks like.
void lintText(const std::string& bytes, const StartUp& run, std::vector<std::string>& warnings) {
    // These three hold where the walk stands: the last header's name, whether there has been one,
    // and whether the reader uses that section. Each header line sets them again for the lines
    // below it.
    std::string section;
    bool beforeAnySection = true, sectionCounts = true;
    // Holds "section.key" in lower case, so that "type" and "Type" in one section count as the
    // same key.
    std::set<std::string> keysSeen;
    for (const ProfileLine& line : profileLines(decodeProfileText(bytes))) {
        const std::string where = "line " + std::to_string(line.number) + ": ";
        const std::string name = shownText(line.name);
        if (line.kind == ProfileLine::Blank || line.kind == ProfileLine::Comment) continue;
        if (line.kind == ProfileLine::Section) {
            section = name;
            beforeAnySection = false;
            sectionCounts = line.counts;
            // The unknown name is tested first, so a repeated unknown section is reported as
            // unknown and not as a second one.
            if (!knownSection(section)) {
                warnings.push_back(where + "unknown section [" + section + "]: the module reads nothing from it" +
                                   suggestedSection(section));
            } else if (!sectionCounts) {
                warnings.push_back(where + "second section [" + section +
                                   "]: only the first section of a name is read, this one is ignored");
            }
            continue;
        }
        // This stands before the section tests, so a '#' line is explained the same way above the
        // first section and in an unknown one.
        if (!name.empty() && name[0] == '#') {
            warnings.push_back(where + "'#' does not start a comment here, only ';' does: \"" + name +
                               "\" is read as a key and ignored");
            continue;
        }
        const SettingInfo* setting = beforeAnySection ? nullptr : findSetting(section, name);
        // A line without '=' is dropped here only if it names no setting that counts. One that
        // does name a setting goes on, because it still takes the place of the key's first
        // occurrence and hides a later one.
        if (line.kind == ProfileLine::Bare && (setting == nullptr || !sectionCounts)) {
            warnings.push_back(where + "no '=' in \"" + name + "\": the line is ignored");
            continue;
        }
        if (beforeAnySection) {
            warnings.push_back(where + name + " stands before any section: it is ignored");
            continue;
        }
        // The header has already had its warning, so the keys of an unknown or second section are
        // passed over quietly; otherwise one wrong header would bring a warning for each line
        // below it.
        if (!knownSection(section) || !sectionCounts) continue;
        if (setting == nullptr) {
            // A key that belongs to another section gets that section named; the spelling hint is
            // only for a name that no section has.
            const SettingInfo* elsewhere = settingInAnySection(name);
            warnings.push_back(where + "unknown key " + name + " in [" + section + "]: it is ignored" +
                               (elsewhere ? std::string("; ") + elsewhere->key + " belongs in [" + elsewhere->section + "]"
                                          : suggestedKey(name, section)));
            continue;
        }
        // The key is entered before its value is looked at, so a first line with no '=' or no
        // value still makes the next line with that key the ignored second one.
        if (!keysSeen.insert(lower(setting->section) + "." + lower(setting->key)).second) {
            warnings.push_back(where + "second " + setting->key + " in [" + setting->section +
                               "]: the first one counts, this one is ignored");
            continue;
        }
        // Null means that start-up did not ask for this setting at all, which is different from
        // asking and getting the default.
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
            // The line has its '=' and is the one that counts, yet the module's value did not come
            // from the file, so what it holds is the default.
            warnings.push_back(where + setting->key + " has no value: the default " +
                               std::to_string(setting->defaultValue) + " is used");
        } else {
            valueTextWarning(where, *setting, line.value, read->value, warnings);
        }
    }
}

void valueWarnings(const StartUp& run, const StartUp& defaults, std::vector<std::string>& warnings) {
    // Judges the values by what start-up made of them, whatever line they stand on. Several
    // warnings can come from one setting, as each block tests its own effect. The figures printed
    // are the module's own from run.figures, so the text follows the module if its limits change.
    const auto readOf = [&](const char* section, const char* key) { return findRead(run, section, key); };
    const auto fromFile = [&](const char* section, const char* key) {
        const SettingRead* r = readOf(section, key);
        return r != nullptr && r->fromFile;
    };
    const auto signedValue = [&](const char* section, const char* key) {
        const SettingRead* r = readOf(section, key);
        // A setting that was not read counts as 0 here, so the callers below need no null test,
        // but they cannot tell it from a 0 in the file.
        return r ? static_cast<std::int32_t>(r->value) : 0;
    };
    const ModuleFigures& f = run.figures;
    char text[256];

    // With Damage at 0 Chances is not read, the pointer is null and the block is skipped; lintText
    // has the warning for that case.
    if (const SettingRead* r = readOf("Engine", "Chances")) {
        const std::int32_t chances = static_cast<std::int32_t>(r->value);
        if (chances < 1 || chances > 100) {
            std::snprintf(text, sizeof text, "Engine Chances = %" PRId32 " is outside 1..100: the module takes %.0f%s",
                          chances, f.damageChance * 100.0,
                          chances < 1 ? ", so wear stays on (Damage = 0 turns it off)" : "");
            warnings.push_back(text);
        }
    }
    // A tuned constant that the chosen engine type never uses (the defaults may stand in any file).
    struct EngineConstant {
        const char* key;
        std::uint32_t defaultValue, firstType, lastType;
        const char* types;
    };
    for (const EngineConstant& c : {EngineConstant{"A", 60, 1, 3, "rotary types 1-3"},
                                    EngineConstant{"B", 25, 4, 5, "stationary types 4 and 5"}}) {
        const SettingRead* r = readOf("Engine", c.key);
        // Only a value changed in the file is worth a word: B = 30 with type 2 warns, while B = 25
        // does not, since a file listing the defaults asks for nothing special.
        if (r == nullptr || !r->fromFile || r->value == c.defaultValue ||
            (f.engineType >= c.firstType && f.engineType <= c.lastType))
            continue;
        std::snprintf(text, sizeof text,
                      "Engine %s = %" PRIu32 " does nothing with engine type %" PRIu32 ": it is the output loss of the %s",
                      c.key, r->value, f.engineType, c.types);
        warnings.push_back(text);
    }
    // The type is unsigned, so a negative one lands here as well: -1 is 4294967295, and the added
    // note explains the odd number in the message.
    if (f.engineType > 5) {
        std::snprintf(text, sizeof text,
                      "Engine Type = %" PRIu32 " is above 5: no engine model runs, the engine output is left as "
                      "the host sets it%s",
                      f.engineType, f.engineType >= 0x80000000u ? " (a negative value is read as a huge unsigned one)" : "");
        warnings.push_back(text);
    }
    // From 0x80000000 up the top bit is set, which is how a minus sign in the file looks after the
    // unsigned read. Showing both readings lets the user recognise the number he wrote.
    if (const SettingRead* r = readOf("Gun", "TamrixDT"); r && r->value >= 0x80000000u) {
        std::snprintf(text, sizeof text,
                      "Gun TamrixDT = %" PRId32 " is negative: it is read as the unsigned %" PRIu32
                      ", a rearm time of %.0f s",
                      static_cast<std::int32_t>(r->value), r->value, static_cast<double>(f.rearmTime));
        warnings.push_back(text);
    }
    if (const SettingRead* r = readOf("Engine", "Pressure"); r && r->value >= 0x80000000u) {
        std::snprintf(text, sizeof text,
                      "Engine Pressure = %" PRId32 " is negative: it is read as the unsigned %" PRIu32
                      " mmHg, a sea-level pressure of %.6g Pa",
                      static_cast<std::int32_t>(r->value), r->value, static_cast<double>(f.seaLevelPressure));
        warnings.push_back(text);
    }
    for (const char* key : {"A", "B"}) {
        if (const SettingRead* r = readOf("Engine", key); r && r->value >= 0x80000000u) {
            std::snprintf(text, sizeof text,
                          "Engine %s = %" PRId32 " is negative: it is read as the unsigned %" PRIu32
                          ": any mixture error then drops the engine to about 10%% output",
                          key, static_cast<std::int32_t>(r->value), r->value);
            warnings.push_back(text);
        }
    }
    const std::int32_t velocity = signedValue("Wind", "Velocity");
    if (velocity < 0) {
        std::snprintf(text, sizeof text,
                      "Wind Velocity = %" PRId32 " is negative: no wind blows (the info line still shows w:%" PRId32 "/%" PRId32 ")",
                      velocity, velocity, signedValue("Wind", "Angle"));
        warnings.push_back(text);
    } else if (velocity == 0 && signedValue("Wind", "Angle") != 0) {
        // The angle is mentioned only at a velocity of exactly 0; a negative one has had its own
        // warning, which already says that no wind blows.
        warnings.push_back("Wind Angle is set but Velocity is 0: no wind blows, the angle does nothing");
    }
    // The fallback is known by its result: the file gives a temperature, yet the module's figure
    // equals the default one. The last test lets through a file that asks for the default itself,
    // where the figures agree for a good reason.
    if (fromFile("Engine", "Temperature") && f.seaLevelTemperature == defaults.figures.seaLevelTemperature &&
        signedValue("Engine", "Temperature") != static_cast<std::int32_t>(defaults.figures.seaLevelTemperature)) {
        std::snprintf(text, sizeof text,
                      "Engine Temperature = %" PRId32
                      " leaves no positive absolute temperature aloft: the module falls back to %.0f deg C",
                      signedValue("Engine", "Temperature"), static_cast<double>(f.seaLevelTemperature));
        warnings.push_back(text);
    }
    // The pressure falls linearly with altitude; the module's air must hold up to 35000 ft at least.
    if (const SettingRead* r = readOf("Engine", "Pressure");
        r && r->value != 0 && r->value < 0x80000000u && pressureAtAltitude(f.seaLevelPressure, 35000.0) <= 0.0) {
        // The drop over the first foot holds for every foot of a straight line, so the sea-level
        // pressure divided by it is the altitude where nothing is left. With 1000 Pa and 0.05 Pa a
        // foot that would be 20000 ft.
        const double perFoot = pressureAtAltitude(f.seaLevelPressure, 0.0) - pressureAtAltitude(f.seaLevelPressure, 1.0);
        std::snprintf(text, sizeof text,
                      "Engine Pressure = %" PRIu32
                      " mmHg leaves no positive pressure by 35000 ft: it falls to 0 at %.0f ft, and above that the "
                      "engine model and the info line work with a negative pressure (sea level is about 760 mmHg)",
                      r->value, static_cast<double>(f.seaLevelPressure) / perFoot);
        warnings.push_back(text);
    }
    // As with the temperature, the fallback shows in a figure equal to the default although the
    // file asks for something else; 760 itself is left out because it gives that figure rightly.
    if (const SettingRead* r = readOf("Engine", "Pressure");
        r && r->fromFile && r->value != 760 && f.seaLevelPressure == defaults.figures.seaLevelPressure) {
        std::snprintf(text, sizeof text,
                      "Engine Pressure = %" PRIu32 " gives no sea-level density: the module falls back to 760 mmHg",
                      r->value);
        warnings.push_back(text);
    }
}

// What each start-up step does for the player.
const char* stepMeaning(const std::string& step) {
    // The map is built once, at the first call, and holds pointers to string literals, so the
    // returned text stays valid. The keys must match the names in run.installed letter for letter;
    // a step not listed here is still printed, with no meaning beside it.
    static const std::map<std::string, const char*> meanings = {
        {"installAircraftHook", "creation of the player's aircraft resets the levers"},
        {"installInfoLinePatch", "cockpit info line"},
        {"installUnjamHook", "jams clear by chance"},
        {"installRearmTimePatch", "rearm time"},
        {"installRearmPatch", "rearm timer runs only while the host's mode flag is set"},
        {"installMotionHook", "gravity, wind drift, engine model and wear every motion step"},
        {"installMixtureKeyHooks", "mixture keys"},
        {"installThrottleHook", "throttle axis"},
        {"installLandingPatch", "landing behaviour"},
        {"installFileRouting", "campaign-dated files (date\\YYMMDD)"},
        {"installCampaignStartPatches", "campaign start values"},
        {"setDefaultCampaignDay", "default campaign day"},
        {"installExtraSquadronPatches", "extra squadrons"},
        {"installFrontGunPatches", "front guns"},
        {"installMaxPowerKey", "max-power command"},
    };
    const auto it = meanings.find(step);
    return it == meanings.end() ? "" : it->second;
}

// Starts the module a second time to get the default figures, which valueWarnings needs to
// recognise a fallback. Warnings tied to a line come first, in file order, then those about
// values.
std::vector<std::string> warningsFor(const std::string& bytes, const StartUp& run) {
    const StartUp defaults = startModule("");
    std::vector<std::string> warnings;
    lintText(bytes, run, warnings);
    valueWarnings(run, defaults, warnings);
    return warnings;
}

}  // namespace

// Returns an empty text when the file can be checked. The folder test comes first because on some
// systems a folder opens like a file. With the error code given, a path that does not exist does
// not throw: it counts as no folder and fails in readBytes.
std::string settingsFileProblem(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return path + " is a folder, not a settings file";
    std::string bytes;
    if (!readBytes(path, bytes)) return "cannot read " + path;
    // The NUL is looked for in the decoded text and not in the bytes, since UTF-16 that the
    // decoder recognises is full of zero bytes and still a good settings file.
    const std::u16string text = decodeProfileText(bytes);
    if (text.find(u'\0') == std::u16string::npos) return "";
    // Text of two bytes a character, one of them 0, and no byte-order mark.
    std::size_t zeros = 0;
    // The first byte tells the byte order: if it is 0, the zeros are expected at even offsets,
    // otherwise at odd ones. For 41 00 3D 00 that counts 2. bytes[0] is there to read, as the loop
    // body runs only when there are bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i) zeros += bytes[i] == '\0' && (i % 2 == (bytes[0] == '\0' ? 0u : 1u));
    // The + 1 makes up for an odd length: 5 bytes with 2 zeros give 5 >= 5. At an even length each
    // pair must have its zero, so a stray NUL in a binary file does not pass for UTF-16.
    if (bytes.size() >= 4 && zeros * 2 + 1 >= bytes.size())
        return path + " is UTF-16 without a byte-order mark: the module reads none of its settings from it (save it "
                      "with a byte-order mark, or as plain text)";
    return path + " is not a text file (it holds NUL bytes): the module would read next to nothing from it";
}

// True only when the system says for certain that nothing is there. If the question itself fails,
// for instance for lack of rights, error is set and the file does not count as missing.
bool settingsFileMissing(const std::string& path) {
    std::error_code error;
    return !std::filesystem::exists(path, error) && !error;
}

// The result of the read is not looked at: a file that cannot be opened leaves bytes empty, and
// lintText then has no lines to warn about.
std::vector<std::string> settingsWarnings(const std::string& path) {
    std::string bytes;
    readBytes(path, bytes);
    return warningsFor(bytes, startModule(path));
}

// The return value is the command's verdict: 0 without warnings, 1 with at least one, 2 when the
// file could not be checked. Problems go to stderr, the report and its warnings to stdout.
int runCheck(const std::string& settingsPath) {
    if (const std::string problem = settingsFileProblem(settingsPath); !problem.empty()) {
        if (settingsFileMissing(settingsPath)) {
            std::fprintf(stderr,
                         "tamrix check: cannot read %s; the module would run on every default "
                         "(see tamrix check --help)\n",
                         settingsPath.c_str());
        } else {
            std::fprintf(stderr, "tamrix check: %s\n", problem.c_str());
        }
        return 2;
    }
    // The same path is used twice: the raw bytes are for the warnings about lines, while
    // startModule is given the path and yields the values the module takes from it.
    std::string bytes;
    readBytes(settingsPath, bytes);
    const StartUp run = startModule(settingsPath);
    const std::vector<std::string> warnings = warningsFor(bytes, run);

    std::printf("Settings of %s, as the module reads them:\n", settingsPath.c_str());
    std::string section;
    for (const SettingInfo& info : kSettings) {
        // A heading is printed whenever the section changes, so kSettings has to keep the settings
        // of a section together; scattered ones would repeat the heading.
        if (section != info.section) {
            section = info.section;
            std::printf("  [%s]\n", info.section);
        }
        const SettingRead* r = findRead(run, info.section, info.key);
        if (r == nullptr) {
            std::printf("    %-12s %11s  %-8s %-10s %s\n", info.key, "-", "not read", "", "(Damage is 0)");
            continue;
        }
        // A switch is recognised by the exact wording of its range in the catalogue. Other words
        // there would drop the "on" or "off" from the line below, without any error.
        const bool isSwitch = std::string(info.range) == "0 or 1";
        std::printf("    %-12s %11s  %-8s %-10s %s%s\n", info.key, shown(info, r->value).c_str(),
                    r->fromFile ? "file" : "default", info.unit, info.effect,
                    !isSwitch ? "" : r->value != 0 ? ": on" : ": off");
    }

    const ModuleFigures& f = run.figures;
    std::printf("\nDerived figures:\n");
    std::printf("  wind                %.4f ft/s along bodyX, %.4f ft/s along bodyY\n",
                static_cast<double>(f.windFpsSin), static_cast<double>(f.windFpsCos));
    std::printf("  damage chance       %.2f (%s)\n", f.damageChance,
                f.damageChance == 0.0 ? "engine wear off" : "wear events per hour at full output, ideal mixture");
    std::printf("  sea level           %.1f deg C, %.4f Pa, density %.7f slug/ft^3\n",
                static_cast<double>(f.seaLevelTemperature), static_cast<double>(f.seaLevelPressure),
                f.seaLevelDensity);
    if (f.rearmTimeSet)
        std::printf("  rearm time          %.0f s\n", static_cast<double>(f.rearmTime));
    else
        std::printf("  rearm time          the host's own (TamrixDT 10)\n");
    // The tests build on each other: after 0 is gone, <= 2 means types 1 and 2, and <= 5 means 4
    // and 5. What is left is above 5, which includes negative types read as unsigned.
    std::printf("  engine model        %s\n",
                f.engineType == 0   ? "none: the throttle maps straight onto the output"
                : f.engineType <= 2 ? "rotary, no air lever"
                : f.engineType == 3 ? "rotary with air lever"
                : f.engineType <= 5 ? "stationary, mixture follows the air lever"
                                    : "none at all");

    std::printf("\nStart-up installs, in this order:\n");
    for (const std::string& step : run.installed)
        std::printf("  %-28s %s\n", step.c_str(), stepMeaning(step));

    if (warnings.empty()) {
        std::printf("\nNo warnings.\n");
        return 0;
    }
    std::printf("\n%zu warning%s:\n", warnings.size(), warnings.size() == 1 ? "" : "s");
    for (const std::string& w : warnings) std::printf("  warning: %s\n", w.c_str());
    return 1;
}
