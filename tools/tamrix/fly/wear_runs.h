// One profile flown with many seeds: what random wear does to the engine
// over a sortie, as a spread rather than one draw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fly/flight.h"

struct WearRuns {
    std::string settings;
    std::uint32_t engineType;
    std::uint32_t firstSeed;            // sortie i flies with firstSeed + i (modulo 2^32)
    std::vector<double> times;          // when each sortie's damage is recorded, s
    std::vector<WearOutcome> sorties;   // in seed order
};

WearRuns flyRuns(const Profile& profile, const std::string& settingsPath, std::uint32_t firstSeed, int count);

// The mean and the 10th, 50th and 90th percentiles of some values. A
// percentile is the nearest-rank one: the smallest value that at least that
// share of the values do not exceed, so it is always one of the values.
struct Spread {
    double mean, p10, p50, p90, max;
};
Spread spreadOf(std::vector<float> values);

// The final damage of every sortie, and the damage at recorded time i.
std::vector<float> finalDamages(const WearRuns& runs);
std::vector<float> damagesAt(const WearRuns& runs, std::size_t i);
