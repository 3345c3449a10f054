/*
 * Checks the conversion between Gregorian dates and day numbers in both directions, and where the
 * current campaign date is taken from. Dates become numbers through a direct call; numbers become
 * dates by way of host memory, where a test writes a day and then asks for the current campaign
 * date. That memory is shared by the tests, so each one that uses it resets it first.
 */
#include <gtest/gtest.h>

#include <ostream>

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

struct CampaignDate {
    std::int32_t month, day, year;
    // Compares all three fields; EXPECT_EQ and the round-trip loop rely on it.
    bool operator==(const CampaignDate&) const = default;
};

// Lets a failed expectation print a date such as 7/1/1918 rather than the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const CampaignDate& d) {
    return out << d.month << "/" << d.day << "/" << d.year;
}

CampaignDate campaignDate() {
    CampaignDate date{0, 0, 0};
    currentCampaignDate(&date.month, &date.day, &date.year);
    return date;
}

// Gives the date of dayNumber only while the host has no campaign record, since a record's day
// would take precedence over the default written here.
CampaignDate dateOfDefaultDay(std::int32_t dayNumber) {
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, dayNumber);
    return campaignDate();
}

// 2421594 is 1 January 1918: E comes out as 14, which is month 1 of the year
// after, not month 13.
TEST(Calendar, KnownDayNumbersComeBackAsTheirDates) {
    resetHostSpace();
    for (const Date& d : kDates) {
        // The casts are needed because braces refuse to narrow the unsigned fields of Date to
        // signed ones.
        EXPECT_EQ(dateOfDefaultDay(d.dayNumber), (CampaignDate{static_cast<std::int32_t>(d.month),
                                                               static_cast<std::int32_t>(d.day),
                                                               static_cast<std::int32_t>(d.year)}))
            << d.dayNumber;
    }
}

bool leapYear(std::uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table less one. February 1900 has 28 days (1900 % 400
// is 300), February 2000 has 29.
std::uint32_t daysInMonth(std::uint32_t month, std::uint32_t year) {
    static const std::uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// Every day of the years 1 to 9999: consecutive days have consecutive
// numbers (so, from 1 July 1918, each is one below its Julian Day Number),
// and each comes back as its own date but for 1 March 300.
TEST(Calendar, EveryDayOfTheYearsOneTo9999RoundTrips) {
    resetHostSpace();
    // Seeded from the function under test, so the loop proves only steps of one; the check of 1
    // July 1918 at the end fixes the absolute value.
    std::int32_t expected = dayNumberFromDate(1, 1, 1);
    int mismatches = 0;
    for (std::uint32_t year = 1; year <= 9999; ++year) {
        for (std::uint32_t month = 1; month <= 12; ++month) {
            for (std::uint32_t day = 1; day <= daysInMonth(month, year); ++day, ++expected) {
                const std::int32_t number = dayNumberFromDate(month, day, year);
                const CampaignDate back = dateOfDefaultDay(number);
                const CampaignDate date{static_cast<std::int32_t>(month), static_cast<std::int32_t>(day),
                                        static_cast<std::int32_t>(year)};
                const bool exception = date == CampaignDate{3, 1, 300};
                // For ordinary dates a failed round trip is a mismatch; for 1 March 300 a
                // successful one is.
                if (number != expected || (back == date) == exception) {
                    if (++mismatches <= 10) ADD_FAILURE() << date << ": day " << number << ", back " << back;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Year 300 is not a leap year by leapYear, so the loop never produces this 29 February itself.
    EXPECT_EQ(dateOfDefaultDay(dayNumberFromDate(3, 1, 300)), (CampaignDate{2, 29, 300}));
    EXPECT_EQ(dayNumberFromDate(7, 1, 1918), 2421775);
}

// The campaign record's day is the current one while the host has a record;
// without one, the default day is.
TEST(Calendar, CurrentDayComesFromTheCampaignRecordWhenThereIsOne) {
    resetHostSpace();
    constexpr HostAddr kRecord = kRecordArea + 0x100;
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, 2421775);
    EXPECT_EQ(campaignDate(), (CampaignDate{7, 1, 1918}));
    hostWrite<std::int32_t>(kRecord + kCampaignDay, 2421908);
    hostWrite<std::uint32_t>(kHostCampaignRecord, kRecord);
    EXPECT_EQ(campaignDate(), (CampaignDate{11, 11, 1918}));
    // A new default must not show while the record is set; it appears once the record's address is
    // back to 0.
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, 2420710);
    EXPECT_EQ(campaignDate(), (CampaignDate{11, 11, 1918}));
    hostWrite<std::uint32_t>(kHostCampaignRecord, 0);
    EXPECT_EQ(campaignDate(), (CampaignDate{8, 1, 1915}));
}

TEST(Calendar, DefaultCampaignDayIsWrittenToTheHost) {
    resetHostSpace();
    setDefaultCampaignDay(2421775);
    EXPECT_EQ(hostRead<std::int32_t>(kHostDefaultCampaignDay), 2421775);
}

}  // namespace
