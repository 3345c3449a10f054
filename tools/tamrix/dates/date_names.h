// Calendar dates as tamrix dates reads them: the campaign date asked about
// and the names of date directories. The module routes by the campaign
// dates of 1900 to 1999 only (their date string has six characters).
#pragma once

#include <cstdint>
#include <string>

struct CalendarDate {
    std::uint32_t year = 0, month = 0, day = 0;
};

// Reads YYYY-MM-DD, a real date of 1900-1999: the year in four digits, the
// month and the day in one or two (1918-7-1 is 1918-07-01). Empty on
// success, else why not (with a hint where the text looks like another form
// of a date, such as 18-07-01).
std::string readCampaignDate(const std::string& text, CalendarDate& date);

// What is wrong with a date directory's name for the campaign maker: empty
// for a six-digit name that is a real date; for any other name a note, with
// the six-digit name to use where the name is a date written another way.
std::string dateDirectoryNameNote(const std::string& name);
