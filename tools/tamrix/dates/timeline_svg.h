// The timeline as a chart: a row per file name, a band per range of days
// in the colour of the directory whose copy the host gets (colours far apart
// taken in turn, each directory in a legend, its day marked and its name
// written above the axis), along a date axis with month ticks, the
// campaign's default start day marked, copies the text flags marked on their
// bands. Rows keep their height however many names there are, so 200 files
// make a tall chart that stays readable.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "dates/timeline.h"

// What the chart marks on a copy's bands, as the text flags it.
struct ChartMarks {
    std::set<std::string> identical;   // copies of the same bytes as the one they replace
    std::set<std::string> neverAsked;  // copies whose name the game never asked for
    std::set<std::string> fromStore;   // copies the game reads from Windows' VirtualStore
};

// RANGE_TEXT gives each band's caption (as the text listing words it).
std::string timelineSvg(const Timeline& timeline, std::int32_t defaultStartDay,
                        std::string (*rangeText)(const Timeline&, const CopyRange&), const ChartMarks& marks = {});
