// Ten minutes of host time through the real DLL in the stand-in host: 30
// motion steps a second through the motion stub, a climb from the ground to
// 15000 feet in a steady wind, throttle events and stretches at max power
// through their sites, and the figures that follow from the model.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "win32/stand_in_host.h"

namespace {

constexpr int kStepsPerSecond = 30;
constexpr int kSeconds = 600;
constexpr float kTimeStep = 1.0f / kStepsPerSecond;
constexpr int kWindKnots = 20, kWindAngle = 30;

// A double rounded to a float through memory: this program's own arithmetic
// may carry x87 excess precision, which a plain cast need not shed.
float roundToFloat(double value) {
    volatile float stored = static_cast<float>(value);
    return stored;
}

int stepAt(int seconds) { return seconds * kStepsPerSecond; }

// The flight: on the ground, a climb to 10000 feet, a hold there, a climb to
// 15000 feet and a hold there.
double altitudeAt(double t) {
    if (t < 5) return 0;
    if (t < 185) return (t - 5) / 180 * 10000;
    if (t < 305) return 10000;
    if (t < 365) return 10000 + (t - 305) / 60 * 5000;
    return 15000;
}

// What the model settles at, worked out from its formulas with the default
// sea level (15 degrees, 760 mmHg), fuel mixture 4.5 and loss factor 60: the
// ideal mixture for the air figure k times the density ratio, a target of
// the throttle less 60 × error × k / 10 (below 40 counts as 0), and the lag
// settling 10 points above the target, at most at the cap 10 × k.
double settledOutput(double altitude, double k) {
    const double p0 = 760 * 133.322;
    const double t = 15 - 0.006 * altitude * 0.3048;
    const double p = p0 - 6.932744 * altitude * 0.3048;
    const double ratio = (p / (t + 273.15)) / (p0 / (15 + 273.15));
    const double error = std::fabs(4.5 - ((k * ratio - 5) * 0.4 + 2.5));
    double target = 10 * k - 60 * error * k / 10;
    if (target < 40) target = 0;
    return std::fmin(target + 10, 10 * k);
}

class Sortie : public testing::TestWithParam<std::uint32_t> {};

TEST_P(Sortie, TenMinutesThroughTheMotionStub) {
    const std::uint32_t engineType = GetParam();
    char settings[160];
    std::snprintf(settings, sizeof settings,
                  "[Engine]\nType=%u\nChances=100\n[Wind]\nVelocity=%d\nAngle=%d\n", engineType, kWindKnots,
                  kWindAngle);

    // The module seeds its generator with the time of the load.
    std::unique_ptr<TamrixLoad> load;
    const std::time_t seed = loadWithKnownSeed(load, settings);
    ASSERT_NE(seed, 0) << "no load within one second";
    std::srand(static_cast<unsigned>(seed));

    const std::int32_t& maxPowerOn = *tamrixVariable<std::int32_t>(load->module, "maxPowerOn");
    const float& fuelMix = *tamrixVariable<float>(load->module, "fuel_mix");
    const auto throttleTo = [](float axis) {
        setThrottleEventAxis(axis);
        enterSite(kThrottleSite, kInputEvent, 0);
    };

    EXPECT_EQ(enterSite(kAircraftSite, 0, 4), 0x0C000000u);
    throttleTo(0.0f);
    setBody(0.0f, 0.0f, 0.0f);

    const double windSpeed = kWindKnots * kFeetPerSecondPerKnot;
    double stillAirTime = 0;  // seconds of full drift the steps add up to
    int lastCheckMs = 0;      // the new aircraft's first step starts the wear timing
    int checks = 0, damageEvents = 0, predictedEvents = 0;
    int gravityMisses = 0, eventsOutsideChecks = 0, unpredictedEvents = 0, wrongDamageSteps = 0;
    double outputAt10000 = 0;

    for (int step = 0; step < stepAt(kSeconds); ++step) {
        const double t = static_cast<double>(step) / kStepsPerSecond;
        if (step == stepAt(5) || step == stepAt(365)) enterSite(kMaxPowerCave, 0, 8);
        if (step == stepAt(185) || step == stepAt(360)) throttleTo(0.0f);
        if (step == stepAt(330)) throttleTo(0.4f);
        if (step == stepAt(305)) outputAt10000 = playerEngineOutput();

        const auto height = static_cast<float>(altitudeAt(t));
        const int clockMs = step * 1000 / kStepsPerSecond;
        setHostClockMs(clockMs);
        setPlayerAltitude(height);
        hostWrite<float>(kBodyState + kBodyVerticalAccel, 0.0f);
        const float damageBefore = playerEngineDamage();

        enterSite(kMotionSite, kMotionContext, static_cast<std::uint32_t>(step % 4) * 4, kTimeStep, height);

        const double h = height;
        stillAirTime += static_cast<double>(kTimeStep) * (h >= 400 ? 1.0 : h * h / 160000);
        if (bodyVerticalAccel() != -32.174f) ++gravityMisses;

        // The wear check: once 1000 ms have passed since the last, one draw
        // while the output is above 20, an event when it divides by the
        // period (120 at max power with Chances 100), and a second draw for
        // the share of the remaining gap that the event takes.
        const float damage = playerEngineDamage();
        const bool event = damage != damageBefore;
        if (clockMs - lastCheckMs < 1000) {
            if (event) ++eventsOutsideChecks;
            continue;
        }
        lastCheckMs = clockMs;
        ++checks;
        if (playerEngineOutput() <= 20.0f) continue;
        const int roll = std::rand();
        if (maxPowerOn != 0) {
            const bool predicted = roll % 120 == 0;
            predictedEvents += predicted;
            if (predicted != event) ++unpredictedEvents;
        }
        if (!event) continue;
        ++damageEvents;
        const int share = std::rand() % 31 + 1;
        const float increment = roundToFloat(share * (1.0 - static_cast<double>(damageBefore) / 100.0));
        if (damage != roundToFloat(static_cast<double>(damageBefore) + increment)) ++wrongDamageSteps;
    }

    // The type's figures: types 2 and 3 settle near 72.82 at full throttle
    // at 10000 feet; at 15000 feet type 3 has max power and type 2 refused it.
    EXPECT_NEAR(outputAt10000, 72.82, 0.01);
    EXPECT_FLOAT_EQ(fuelMix, 4.5f);
    if (engineType == 3) {
        EXPECT_EQ(maxPowerOn, 1);
        EXPECT_NEAR(playerEngineOutput(), settledOutput(15000, 11), 0.05);
    } else {
        EXPECT_EQ(maxPowerOn, 0);
        EXPECT_NEAR(playerEngineOutput(), settledOutput(15000, 10), 0.05);
    }

    // The drift is the wind's speed times the time, faded near the ground.
    const double angle = kWindAngle * 3.14159265358979 / 180;
    EXPECT_NEAR(bodyX(), windSpeed * std::sin(angle) * stillAirTime, 1e-3 * windSpeed * stillAirTime);
    EXPECT_NEAR(bodyY(), windSpeed * std::cos(angle) * stillAirTime, 1e-3 * windSpeed * stillAirTime);

    EXPECT_EQ(gravityMisses, 0);
    EXPECT_EQ(checks, kSeconds - 1);
    EXPECT_EQ(eventsOutsideChecks, 0);
    EXPECT_EQ(unpredictedEvents, 0);
    EXPECT_EQ(wrongDamageSteps, 0);
    std::printf("engine type %u: %d wear checks, %d damage events (%d foreseen at max power), damage %.3f%%\n",
                engineType, checks, damageEvents, predictedEvents, static_cast<double>(playerEngineDamage()));
}

INSTANTIATE_TEST_SUITE_P(EngineTypes, Sortie, testing::Values(2u, 3u),
                         [](const auto& info) { return "Type" + std::to_string(info.param); });

}  // namespace
