// Day numbers: the integer part of the Julian date at 0 hours of the civil
// day, Gregorian rules for every year (1 July 1918 is 2421775).
#pragma once

#include <cstdint>

std::int32_t dayNumberFromDate(std::uint32_t month, std::uint32_t day, std::uint32_t year);

// The calendar date of the current campaign day: the campaign record's day
// while the host has a campaign record, else the host's default day.
void currentCampaignDate(std::int32_t* month, std::int32_t* day, std::int32_t* year);

// Stores the day that stands for the current one while the host has no
// campaign record.
void setDefaultCampaignDay(std::int32_t dayNumber);

// The day that start-up makes the host's default campaign day.
struct CampaignDay {
    std::uint32_t month, day, year;
};
constexpr CampaignDay kDefaultCampaignDate{7, 1, 1918};
