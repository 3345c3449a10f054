#include <gtest/gtest.h>

#include "dated/calendar.h"
#include "host/addresses.h"
#include "support/host_space.h"

namespace {

struct Date {
    std::uint32_t month, day, year;
    std::int32_t dayNumber;
};

// Day numbers one below the Julian Day Number of each Gregorian date.
const Date kDates[] = {
    {7, 1, 1918, 2421775},   {8, 1, 1915, 2420710},   {3, 1, 1917, 2421288},   {2, 1, 1918, 2421625},
    {11, 11, 1918, 2421908}, {1, 1, 1900, 2415020},   {12, 31, 1999, 2451543}, {1, 1, 2000, 2451544},
    {2, 28, 1900, 2415078},  {3, 1, 1900, 2415079},   {2, 28, 1916, 2420921},  {2, 29, 1916, 2420922},
    {3, 1, 1916, 2420923},   {12, 31, 1917, 2421593}, {1, 1, 1918, 2421594},
};

TEST(Calendar, DayNumbersOfKnownDates) {
    for (const Date& d : kDates) {
        EXPECT_EQ(dayNumberFromDate(d.month, d.day, d.year), d.dayNumber) << d.month << "/" << d.day << "/" << d.year;
    }
}

TEST(Calendar, DefaultCampaignDayIsWrittenToTheHost) {
    resetHostSpace();
    setDefaultCampaignDay(2421775);
    EXPECT_EQ(hostRead<std::int32_t>(kHostDefaultCampaignDay), 2421775);
}

}  // namespace
