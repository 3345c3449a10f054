#include "dated/calendar.h"

#include "host/addresses.h"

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

void setDefaultCampaignDay(std::int32_t dayNumber) { hostWrite<std::int32_t>(kHostDefaultCampaignDay, dayNumber); }
