// The SVG plot of one or two flights over host time.
#pragma once

#include <string>
#include <vector>

#include "flight.h"

// One flight, or two over the same profile (the second dashed).
std::string plotSvg(const std::vector<Flight>& flights);
