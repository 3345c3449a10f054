// The timeline as a chart: a row per file name, a band per range of days
// coloured by the copy the host gets, along a date axis with month ticks,
// the campaign's default start day marked. Rows keep their height however
// many names there are, so 200 files make a tall chart that stays readable.
#pragma once

#include <cstdint>
#include <string>

#include "dates/timeline.h"

// RANGE_TEXT gives each band's caption (as the text listing words it).
std::string timelineSvg(const Timeline& timeline, std::int32_t defaultStartDay,
                        std::string (*rangeText)(const Timeline&, const CopyRange&));
