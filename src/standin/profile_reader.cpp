/*
 * Turns the bytes of a profile file into 16-bit text, and that text into either a list of
 * classified lines or the number under one key. Both ways rest on the scanning functions of the
 * core. The line list adds which sections and keys count, by remembering the section names already
 * met.
 */
#include "standin/profile_reader.h"

#include <set>

// profileLines casts the kind by its number, so the two enums must number their kinds alike.
static_assert(static_cast<int>(ProfileLine::Bare) == static_cast<int>(ProfileLineParts::Bare) &&
              static_cast<int>(ProfileLine::Section) == static_cast<int>(ProfileLineParts::Section));

namespace {

std::u16string folded(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
}

}  // namespace

std::u16string decodeProfileText(std::string_view bytes) {
    std::u16string text(bytes.size() + 1, u'\0');
    text.resize(decodeProfileUnits(bytes, text.data(), text.size()));
    return text;
}

std::vector<ProfileLine> profileLines(std::u16string_view text) {
    std::vector<ProfileLine> lines;
    // Seeded with the empty name, so a later "[]" is a repeat and does not count.
    std::set<std::u16string> sectionsSeen{u""};
    bool sectionCounts = true;  // the section without a name, before the first
    ProfileLineCursor cursor{text};
    std::u16string_view raw;
    while (nextProfileLine(cursor, raw)) {
        const ProfileLineParts parts = profileLineParts(raw);
        ProfileLine line{static_cast<ProfileLine::Kind>(parts.kind), cursor.number, std::u16string(parts.name),
                         std::u16string(parts.value), sectionCounts};
        // After "[A]", a line "[a]" fails to insert, so it and the keys up to the next section do
        // not count.
        if (parts.kind == ProfileLineParts::Section) {
            sectionCounts = sectionsSeen.insert(folded(line.name)).second;
            line.counts = sectionCounts;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<std::uint32_t> profileInt(std::string_view fileBytes, std::string_view section, std::string_view key) {
    const std::u16string text = decodeProfileText(fileBytes);
    const std::optional<std::u16string_view> value = profileValueText(text, section, key);
    return value ? profileValueInt(*value) : std::nullopt;
}
