// The notes on date directories' names: a name written as a date another
// way, or with a letter that looks like a digit, gets the six digits meant,
// but only where they are a real date; other names get none.
#include <gtest/gtest.h>

#include <string>

#include "dates/date_names.h"

namespace {

TEST(DateDirectoryNames, ALetterThatLooksLikeADigitGetsTheSixDigitsMeantWhereTheyAreADate) {
    const std::string otherwise = "not six digits (YYMMDD): takes part by text comparison only";
    struct Case {
        const char* name;
        const char* note;  // after the note on a name that is not six digits; "" none
    };
    const Case cases[] = {
        {"18O715", "; the letter O where a 0 goes: for 1918-07-15 name it 180715"},
        {"18o715", "; the letter o where a 0 goes: for 1918-07-15 name it 180715"},
        {"I80715", "; the letter I where a 1 goes: for 1918-07-15 name it 180715"},
        {"180l15", "; the letter l where a 1 goes: for 1918-01-15 name it 180115"},
        {"1B0715", "; the letter B where an 8 goes: for 1918-07-15 name it 180715"},
        {"18O7O1", "; the letter O where a 0 goes: for 1918-07-01 name it 180701"},
        {"1918-O7-15", "; the letter O where a 0 goes: for 1918-07-15 name it 180715"},
        {"1918-10-01", "; for 1918-10-01 name it 181001"},
        // No date when read so, or too few digits to be one mistyped.
        {"18O230", ""},
        {"18O7S", ""},
        {"OlSBZ1", ""},
        {"old", ""},
        {"180520x", ""},
        {"1BOlO1", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(dateDirectoryNameNote(c.name), otherwise + c.note) << c.name;
    EXPECT_EQ(dateDirectoryNameNote("180715"), "");
}

}  // namespace
