#include "engine/wear.h"

#include "core/random.h"
#include "core/state.h"
#include "host/records.h"

namespace {

constexpr double d(float value) { return static_cast<double>(value); }

constexpr std::int32_t kCheckIntervalMs = 1000;
constexpr float kLeastChance = 0.01f;        // below it wear is off
constexpr float kSecondsPerHour = 3600.0f;
constexpr float kLeastWearingOutput = 20.0f;  // at or below it the engine does not wear
constexpr float kStationaryMixtureWeight = 0.66f;
constexpr std::int32_t kShortestPeriod = 120;
constexpr std::int32_t kDamageShares = 31;

// The mixture error wears the engine only under the engine model proper.
bool mixtureCounts() { return hostModeFlag() == 0 && engine_type >= 1 && engine_type <= 5; }

// How much faster a wrong mixture wears the engine of types 1 to 5; it
// weighs less on the stationary types.
double mixtureWearFactor() {
    if (engine_type >= 4) return mixtureDiff * d(kStationaryMixtureWeight) + 1.0;
    return 1.0 + mixtureDiff;
}

// At max power the period ramps down from about twice the baseline to the
// shortest one over as many checks as the baseline; it is worked out once.
std::int32_t maxPowerPeriod() {
    if (!maxPowerBaselineComputed) {
        maxPowerBaseline = 300.0 - damageChance * 4.0 * 60.0;
        maxPowerBaselineComputed = true;
    }
    const double b = maxPowerBaseline;
    return static_cast<std::int32_t>(2.0 * b - (maxPowerTicks * (2.0 * b - 120.0)) / b);
}

// Closes (1..31)% of the gap between the damage and 100.
void addDamage(HostAddr flight) {
    const std::int32_t share = drawRandom() % kDamageShares + 1;
    const float damage = engineDamageOf(flight);
    const float increment = static_cast<float>(share * (1.0 - d(damage) / 100.0));
    setEngineDamageOf(flight, static_cast<float>(d(damage) + d(increment)));
}

}  // namespace

std::int32_t wearPeriodForCheck(float output) {
    const std::int32_t hourly = static_cast<std::int32_t>(d(kSecondsPerHour) / damageChance);
    std::int32_t period = static_cast<std::int32_t>((100.0 / d(output)) * hourly);
    if (mixtureCounts()) period = static_cast<std::int32_t>(period / mixtureWearFactor());
    if (maxPowerOn != 0) {
        ++maxPowerTicks;
        period = maxPowerPeriod();
    } else if (maxPowerTicks > 0) {
        --maxPowerTicks;
    }
    return period < kShortestPeriod ? kShortestPeriod : period;
}

void checkEngineWear() {
    const std::int32_t now = hostClockMs();
    // A signed 32-bit difference, wrapping as the host's clock does.
    const auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) -
                                                   static_cast<std::uint32_t>(lastDamageCheckMs));
    if (elapsed < kCheckIntervalMs) return;
    lastDamageCheckMs = now;
    if (damageChance < d(kLeastChance)) return;

    const HostAddr aircraft = playerAircraft();
    const HostAddr flight = flightStateOf(aircraft);
    if (flight == 0) return;  // no player engine to wear
    const float output = engineOutputOf(aircraft);
    if (!(output > kLeastWearingOutput)) return;

    const std::int32_t period = wearPeriodForCheck(output);
    if (drawRandom() % period != 0) return;
    addDamage(flight);
}
