// The SVG plot of one or two flights over host time.
#pragma once

#include <string>
#include <vector>

#include "fly/flight.h"
#include "fly/wear_runs.h"

// One flight, or two over the same profile (the second dashed).
std::string plotSvg(const std::vector<Flight>& flights);

// The spread of the engine damage over many sorties of one or two files: the
// damage over the sortie (median, 10th to 90th percentile band, mean) and
// the share of sorties ending at or below each damage.
std::string plotRunsSvg(const std::vector<WearRuns>& files);
