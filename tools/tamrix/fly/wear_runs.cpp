/*
 * Flies one profile under consecutive seeds and reduces the damage of those sorties to a mean,
 * percentiles and a maximum. flyRuns fixes the record times once and hands the same list to each
 * sortie, so index i means the same moment in all of them. damagesAt and finalDamages pull one
 * value per sortie, which spreadOf can then summarise.
 */
#include "fly/wear_runs.h"

#include <algorithm>

namespace {

// Points the plot of the damage over the sortie gets at most (about).
constexpr int kRecordedTimes = 240;

// The value of rank ceil(percent / 100 * n), counted from 1.
double nearestRank(const std::vector<float>& sorted, std::size_t percent) {
    // Ceiling in whole numbers: 5 values at 50 percent give (250 + 99) / 100 = 3, the third
    // smallest.
    const std::size_t rank = (percent * sorted.size() + 99) / 100;
    return static_cast<double>(sorted[std::max<std::size_t>(rank, 1) - 1]);
}

}  // namespace

WearRuns flyRuns(const Profile& profile, const std::string& settingsPath, std::uint32_t firstSeed, int count) {
    WearRuns runs;
    runs.settings = settingsPath;
    runs.firstSeed = firstSeed;
    runs.times = wearRecordTimes(profile, kRecordedTimes);
    runs.sorties.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        runs.sorties.push_back(flyForWear(profile, settingsPath, firstSeed + static_cast<std::uint32_t>(i), runs.times));
    }
    // Needs count to be at least 1.
    runs.engineType = runs.sorties.front().engineType;
    return runs;
}

// Takes a copy because it sorts; there must be at least one value.
Spread spreadOf(std::vector<float> values) {
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (const float v : values) sum += static_cast<double>(v);
    return Spread{sum / static_cast<double>(values.size()), nearestRank(values, 10), nearestRank(values, 50),
                  nearestRank(values, 90), static_cast<double>(values.back())};
}

std::vector<float> finalDamages(const WearRuns& runs) {
    std::vector<float> values;
    values.reserve(runs.sorties.size());
    for (const WearOutcome& sortie : runs.sorties) values.push_back(sortie.finalDamage);
    return values;
}

std::vector<float> damagesAt(const WearRuns& runs, std::size_t i) {
    std::vector<float> values;
    values.reserve(runs.sorties.size());
    for (const WearOutcome& sortie : runs.sorties) values.push_back(sortie.damageAt[i]);
    return values;
}
