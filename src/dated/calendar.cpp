#include "dated/calendar.h"

#include "core/startup_notes.h"
#include "host/addresses.h"

namespace {

// A double truncated toward zero into 32 bits as the x86 conversion does it:
// a value out of range gives 0x80000000. Only a day number far outside any
// calendar reaches that case; this keeps it defined.
std::int32_t truncated(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

// Signed 32-bit sums and differences wrap, as the machine's do.
std::int32_t wrapped(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

}  // namespace

std::int32_t dayNumberFromDate(std::uint32_t month, std::uint32_t day, std::uint32_t year) {
    if (month < 3) {  // January and February count as months 13 and 14 of the year before
        year -= 1;
        month += 12;
    }
    const std::uint32_t century = year / 100;
    const std::uint32_t gregorian = 2 - century + century / 4;
    const auto yearDays = static_cast<std::uint32_t>((year + 4716) * static_cast<double>(365.25f));
    const auto monthDays = static_cast<std::uint32_t>((month + 1) * static_cast<double>(30.6001f));
    const std::uint32_t sum = gregorian + day + yearDays + monthDays;
    return static_cast<std::int32_t>(sum - static_cast<double>(1524.5f));
}

// The inverse conversion. Every intermediate stays in double precision: with
// them rounded to floats, 29 February of a leap year comes back wrong.
void currentCampaignDate(std::int32_t* month, std::int32_t* day, std::int32_t* year) {
    const HostAddr record = hostRead<std::uint32_t>(kHostCampaignRecord);
    const std::int32_t dayNumber = record != 0 ? hostRead<std::int32_t>(record + kCampaignDay)
                                               : hostRead<std::int32_t>(kHostDefaultCampaignDay);
    const double julianDay = dayNumber + 1.0;  // the day number is one below the Julian Day Number
    const float julianDayFloat = static_cast<float>(julianDay);
    const std::int32_t alpha = truncated((julianDay - 1867216.25) / 36524.25);
    const std::int32_t quarter = alpha / 4;  // rounds toward zero: 1 March 300 comes back as 29 February
    const std::int32_t a = truncated(static_cast<double>(julianDayFloat) + 1.0 + alpha - quarter);
    const std::int32_t b = wrapped(std::int64_t{a} + 1524);
    const std::int32_t k = truncated((b - 122.1) / 365.25);
    const std::int32_t d = truncated(k * 365.25);
    const std::int32_t remainder = wrapped(std::int64_t{b} - d);
    const std::int32_t e = truncated(remainder / 30.6001);
    *day = wrapped(std::int64_t{remainder} - truncated(e * 30.6001));
    const std::int32_t monthOfYear = wrapped(std::int64_t{e} - 1);
    *month = monthOfYear <= 12 ? monthOfYear : wrapped(std::int64_t{e} - 13);
    *year = *month >= 3 ? wrapped(std::int64_t{k} - 4716) : wrapped(std::int64_t{k} - 4715);
}

// A plain store into host data, noted as a write for the start-up report.
void setDefaultCampaignDay(std::int32_t dayNumber) {
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, dayNumber);
    noteHostWrite(kHostDefaultCampaignDay, sizeof dayNumber, true, 0);
}
