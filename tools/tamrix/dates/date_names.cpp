/*
 * Turns typed dates and directory names into calendar dates, and words the complaint when they
 * don't fit. Both public functions return an empty string for success and otherwise a text for the
 * user, so callers test for emptiness. Text is split into digit groups, the group sizes are
 * checked, and only then are the groups converted and tested against the calendar. The strict
 * reader falls back on the loose one only to offer a hint; the directory check uses it to suggest
 * a six-digit name. No state is kept between calls.
 */
#include "dates/date_names.h"

#include <cstdio>
#include <vector>

namespace {

constexpr char kRoutedDates[] = "the module routes by the campaign dates of 1900-01-01 to 1999-12-31";

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// MONTH must be 1 to 12, since it indexes the table; notACalendarDay checks that first. 1900
// divides by 100 but not by 400, so its February has 28 days, while 1904's has 29.
std::uint32_t daysInMonth(std::uint32_t year, std::uint32_t month) {
    static const std::uint32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// Why DATE is no day of the calendar; empty when it is one.
std::string notACalendarDay(const CalendarDate& date) {
    // The month goes first because the lookups below index by month - 1, which would wrap round
    // for an unsigned 0.
    if (date.month < 1 || date.month > 12) return "there is no month " + std::to_string(date.month);
    if (date.day < 1) return "there is no day 0";
    const std::uint32_t days = daysInMonth(date.year, date.month);
    if (date.day > days)
        return std::string(kMonthNames[date.month - 1]) + " " + std::to_string(date.year) + " has " +
               std::to_string(days) + " days";
    return {};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The runs of digits of TEXT between the separators '-', '_', '.', '/' and
// ' '; false when it holds anything else.
bool digitGroups(const std::string& text, std::vector<std::string>& groups) {
    // Starts with one empty group to append to. A separator is accepted only after a digit, so a
    // leading or doubled one fails in the loop, and a trailing one or an empty text fails at the
    // final return.
    groups.assign(1, std::string());
    for (const char c : text) {
        if (isDigit(c)) {
            groups.back() += c;
        } else if (std::string("-_./ ").find(c) != std::string::npos && !groups.back().empty()) {
            groups.emplace_back();
        } else {
            return false;
        }
    }
    return !groups.back().empty();
}

// DIGITS must be non-empty and short, as std::stoul throws on no digits or on overflow; callers
// check the group sizes first.
std::uint32_t number(const std::string& digits) { return static_cast<std::uint32_t>(std::stoul(digits)); }

// A real date of 1900-1999 written as YYYY-MM-DD, YY-MM-DD or YYYYMMDD, with
// any of the separators.
bool looseDate(const std::string& text, CalendarDate& date) {
    std::vector<std::string> groups;
    if (!digitGroups(text, groups)) return false;
    // Eight digits without separators are cut by position: 19180701 becomes 1918, 07 and 01. Six
    // digits in a row stay one group and are refused here; lookAlikeDate reads those itself.
    if (groups.size() == 1 && groups[0].size() == 8) {
        groups = {groups[0].substr(0, 4), groups[0].substr(4, 2), groups[0].substr(6, 2)};
    }
    if (groups.size() != 3 || (groups[0].size() != 4 && groups[0].size() != 2) || groups[1].size() > 2 ||
        groups[2].size() > 2)
        return false;
    // A two-digit year counts from 1900, so 18-7-1 gives 1918-07-01. DATE is overwritten even when
    // the result is false.
    date.year = number(groups[0]) + (groups[0].size() == 2 ? 1900 : 0);
    date.month = number(groups[1]);
    date.day = number(groups[2]);
    return date.year >= 1900 && date.year <= 1999 && notACalendarDay(date).empty();
}

std::string isoText(const CalendarDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", date.year, date.month, date.day);
    return text;
}

// The year must be 1900 to 1999: the subtraction is unsigned and two digits must hold the result.
// 1905-03-09 gives 050309.
std::string sixDigitName(const CalendarDate& date) {
    char text[32];
    std::snprintf(text, sizeof text, "%02u%02u%02u", date.year - 1900, date.month, date.day);
    return text;
}

// Letters that are easily typed for the digit they look like.
const char* digitLookedLike(char c) {
    switch (c) {
        case 'O': case 'o': return "0";
        case 'I': case 'l': return "1";
        case 'Z': return "2";
        case 'S': return "5";
        case 'B': return "8";
        default: return nullptr;
    }
}

// NAME with its look-alike letters as the digits they look like, where it
// is mostly digits and one or two of its letters look like one; else empty.
std::string lookAlikeDigits(const std::string& name) {
    std::string digits;
    std::size_t letters = 0, numerals = 0;
    for (const char c : name) {
        if (const char* digit = digitLookedLike(c)) {
            digits += digit;
            ++letters;
        } else {
            digits += c;
            numerals += isDigit(c) ? 1 : 0;
        }
    }
    // Four true digits are required, so ordinary words don't pass. 18O7O1 has two letters and four
    // digits and gives 180701; a third look-alike letter would give an empty string. Other
    // characters are copied as they are and left for the date parsing to refuse.
    return letters >= 1 && letters <= 2 && numerals >= 4 ? digits : std::string();
}

// The date of DIGITS as a six-digit name (YYMMDD) or as a date written
// another way.
bool lookAlikeDate(const std::string& digits, CalendarDate& date) {
    if (digits.size() == 6 && digits.find_first_not_of("0123456789") == std::string::npos) {
        // Two year digits added to 1900 can't leave 1900-1999, so only the calendar check is
        // needed.
        date = CalendarDate{1900 + number(digits.substr(0, 2)), number(digits.substr(2, 2)),
                            number(digits.substr(4, 2))};
        return notACalendarDay(date).empty();
    }
    return looseDate(digits, date);
}

// "the letter O where a 0 goes", of NAME's look-alike letters.
std::string lettersFor(const std::string& name) {
    std::string said;
    for (const char c : name)
        if (const char* digit = digitLookedLike(c)) {
            const std::string one =
                std::string("the letter ") + c + (*digit == '8' ? " where an " : " where a ") + digit + " goes";
            // A letter that occurs twice is named once: 18O7O1 mentions the O a single time.
            if (said.find(one) == std::string::npos) said += (said.empty() ? "" : " and ") + one;
        }
    return said;
}

}  // namespace

std::string readCampaignDate(const std::string& text, CalendarDate& date) {
    std::vector<std::string> groups;
    // The order matters: the size checks ensure that text[4] is the first separator and that the
    // second follows the month's digits, at index 6 for 1918-7-1. digitGroups also takes other
    // separators, hence the test for '-'.
    if (!digitGroups(text, groups) || groups.size() != 3 || groups[0].size() != 4 || groups[1].size() > 2 ||
        groups[2].size() > 2 || text[4] != '-' || text[5 + groups[1].size()] != '-') {
        CalendarDate guess;
        const std::string hint = looseDate(text, guess) ? " (" + isoText(guess) + "?)" : "";
        return text + " is not YYYY-MM-DD" + hint + ": the year in four digits, then the month and the day in one or "
                      "two, each after a '-' (1918-7-1 is 1918-07-01); " + kRoutedDates;
    }
    date.year = number(groups[0]);
    date.month = number(groups[1]);
    date.day = number(groups[2]);
    const std::string why = notACalendarDay(date);
    // Checked before the year range, so 1850-02-30 is reported as no calendar date rather than as
    // outside the routed years. DATE is already filled in when either complaint is returned.
    if (!why.empty()) return text + " is no calendar date: " + why + "; " + kRoutedDates;
    if (date.year < 1900 || date.year > 1999)
        return text + " routes nothing: " + kRoutedDates + " only (their date string has six digits)";
    return {};
}

std::string dateDirectoryNameNote(const std::string& name) {
    // The length test comes first so that the indexing stays within a shorter name.
    const bool sixDigits = name.size() == 6 && isDigit(name[0]) && isDigit(name[1]) && isDigit(name[2]) &&
                           isDigit(name[3]) && isDigit(name[4]) && isDigit(name[5]);
    if (sixDigits) {
        const CalendarDate date{1900 + number(name.substr(0, 2)), number(name.substr(2, 2)), number(name.substr(4, 2))};
        const std::string why = notACalendarDay(date);
        return why.empty() ? why : "no calendar date (" + why + "): takes part by text comparison only";
    }
    std::string note = "not six digits (YYMMDD): takes part by text comparison only";
    CalendarDate date;
    if (looseDate(name, date)) {
        // 1918-07-01 as a directory name gets the suggestion 180701. Look-alike letters are tried
        // only when the name doesn't already read as a date.
        note += "; for " + isoText(date) + " name it " + sixDigitName(date);
    } else if (const std::string digits = lookAlikeDigits(name); !digits.empty() && lookAlikeDate(digits, date)) {
        note += "; " + lettersFor(name) + ": for " + isoText(date) + " name it " + sixDigitName(date);
    }
    return note;
}
