// The motion step as the host calls it: gravity and wind on the body it is
// stepping, then the engine, the new-aircraft reset and the wear check on the
// player's aircraft. Each case starts the module from its settings file.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/exports.h"
#include "core/random.h"
#include "core/startup.h"
#include "core/state.h"
#include "support/host_space.h"
#include "support/motion_records.h"
#include "support/player_aircraft.h"

namespace {

enum class Aircraft { Complete, None, NoLink, NoFlightState };

struct MotionCase {
    const char* name;
    // Settings.
    int windKnots = 0;
    int windAngle = 0;
    std::uint32_t engineType = 0;
    // The step and the state before it.
    float height = 1000.0f;  // frameHeight
    Aircraft aircraft = Aircraft::Complete;
    float altitude = 0.0f;
    std::int32_t modeFlag = 0;
    std::int32_t engineState = 1;
    float fuelMix = 4.5f;
    float airMix = 10.0f;
    std::int32_t maxPowerOnBefore = 0;
    std::int32_t newAircraft = 0;
    float outputBefore = 50.0f;
    double mixtureDiffBefore = 0.0;
    // Expected: the share of the full drift (wind × time step) on the body,
    // engineOutput after each call (empty: one call, output not checked).
    double driftShare = 1.0;
    std::vector<float> outputs = {};
    float outputTolerance = 0.0f;
    std::optional<double> mixtureDiffAfter = std::nullopt;
    std::optional<std::int32_t> maxPowerOnAfter = std::nullopt;
    bool noRoll = false;  // the wear check drew no random number
};

constexpr float kTimeStep = 0.5f;
constexpr std::int32_t kClockMs = 5000;
constexpr float kStartX = 1000.0f, kStartY = -2000.0f, kStartAccel = 100.0f;
constexpr float kAltitudeUnset = -1.0f;

// 100 - 60 × |fuel_mix - 4.5| at sea level is about 44.9, just under 45.
constexpr float kFuelForCap44_9 = 3.5816667f;

const MotionCase kCases[] = {
    // Wind drift, faded quadratically below 400 feet.
    {.name = "full drift at 400 feet", .windKnots = 20, .windAngle = 30, .height = 400.0f, .driftShare = 1.0},
    {.name = "full drift above 400 feet", .windKnots = 20, .windAngle = 210, .height = 9000.0f, .driftShare = 1.0},
    {.name = "a quarter at 200 feet", .windKnots = 20, .windAngle = 30, .height = 200.0f, .driftShare = 0.25},
    {.name = "none at 0 feet", .windKnots = 20, .windAngle = 30, .height = 0.0f, .driftShare = 0.0},
    {.name = "a sixteenth at -100 feet", .windKnots = 20, .windAngle = 30, .height = -100.0f,
     .driftShare = 1.0 / 16.0},
    {.name = "no wind", .height = 400.0f, .driftShare = 0.0},
    {.name = "angle 0 along bodyY", .windKnots = 20, .windAngle = 0},
    {.name = "angle 90 along bodyX", .windKnots = 20, .windAngle = 90},

    // Engine update by type while the host's mode flag is clear.
    {.name = "type 0 runs no engine routine", .engineType = 0, .altitude = 3000.0f, .outputBefore = 37.0f,
     .outputs = {37.0f}},
    {.name = "type 2 runs its routine", .engineType = 2, .outputBefore = 0.0f, .outputs = {11.0f, 20.9f, 29.81f},
     .outputTolerance = 1e-4f, .mixtureDiffAfter = 0.0},
    {.name = "type 2 with the engine stopped", .engineType = 2, .engineState = 0, .outputBefore = 33.0f,
     .outputs = {0.0f}},

    // The simplified rule while the mode flag is set.
    {.name = "type 1 climbs by 10 to 100", .engineType = 1, .modeFlag = 1,
     .outputs = {60.0f, 70.0f, 80.0f, 90.0f, 100.0f, 100.0f}, .mixtureDiffAfter = 0.0},
    {.name = "type 1 cap 44.9 counts as 0", .engineType = 1, .modeFlag = 1, .fuelMix = kFuelForCap44_9,
     .outputBefore = 80.0f, .outputs = {20.0f, 20.0f}},
    {.name = "type 1 from below the cap", .engineType = 1, .modeFlag = 1, .fuelMix = kFuelForCap44_9,
     .outputBefore = 5.0f, .outputs = {20.0f}},
    {.name = "type 1 cap from the density at altitude", .engineType = 1, .altitude = 10000.0f, .modeFlag = 1,
     .outputBefore = 90.0f, .outputs = {72.82f}, .outputTolerance = 0.01f},
    {.name = "type 5 cap 80 from 95", .engineType = 5, .modeFlag = 1, .fuelMix = 3.7f, .airMix = 5.0f,
     .outputBefore = 95.0f, .outputs = {90.0f, 90.0f}},
    {.name = "type 2 keeps its output", .engineType = 2, .modeFlag = 1, .outputBefore = 50.0f,
     .outputs = {50.0f}},
    {.name = "engine stopped: output and error kept, max power released", .engineType = 5, .modeFlag = 1,
     .engineState = 0, .maxPowerOnBefore = 1, .outputBefore = 33.0f, .mixtureDiffBefore = 0.75,
     .outputs = {33.0f}, .mixtureDiffAfter = 0.75, .maxPowerOnAfter = 0},

    // A new aircraft: wear timing restarted, this step's error discarded.
    {.name = "new aircraft", .engineType = 2, .fuelMix = 3.5f, .newAircraft = 1, .mixtureDiffAfter = 0.0,
     .noRoll = true},

    // Without a complete player aircraft only the body and the levers move.
    {.name = "no aircraft", .windKnots = 20, .windAngle = 30, .engineType = 3, .aircraft = Aircraft::None,
     .modeFlag = 1, .maxPowerOnBefore = 1, .newAircraft = 1, .maxPowerOnAfter = 0},
    {.name = "no link to the flight state", .windKnots = 20, .windAngle = 30, .engineType = 2,
     .aircraft = Aircraft::NoLink, .newAircraft = 1, .outputs = {50.0f}},
    {.name = "no flight state", .engineType = 2, .aircraft = Aircraft::NoFlightState, .outputs = {50.0f}},
};

void PrintTo(const MotionCase& c, std::ostream* os) { *os << c.name; }

void startModule(const MotionCase& c) {
    resetHostSpace();
    char settings[128];
    std::snprintf(settings, sizeof settings, "[Wind]\nVelocity=%d\nAngle=%d\n[Engine]\nType=%u\n", c.windKnots,
                  c.windAngle, c.engineType);
    writeSettingsFile(settings);
    initializePlugin();
}

void layOutCase(const MotionCase& c) {
    layOutPlayerAircraft();
    if (c.aircraft == Aircraft::None) hostWrite<HostAddr>(kHostPlayerAircraft, 0);
    if (c.aircraft == Aircraft::NoLink) hostWrite<HostAddr>(kPlayerAircraft + kAircraftFlightLink, 0);
    if (c.aircraft == Aircraft::NoFlightState) hostWrite<HostAddr>(kPlayerFlightLink + kFlightLinkState, 0);
    setPlayerAltitude(c.altitude);
    setPlayerEngineOutput(c.outputBefore);
    setHostModeFlag(c.modeFlag);
    setHostEngineState(c.engineState);
    setHostClockMs(kClockMs);
    layOutBody();

    fuel_mix = c.fuelMix;
    air_mix = c.airMix;
    THR = c.airMix * 10.0f;
    maxPowerOn = c.maxPowerOnBefore;
    newAircraftFlag = c.newAircraft;
    mixtureDiff = c.mixtureDiffBefore;
    maxPowerTicks = 5;
    player_altitude = kAltitudeUnset;
}

class MotionStep : public testing::TestWithParam<MotionCase> {};

TEST_P(MotionStep, Case) {
    const MotionCase& c = GetParam();
    startModule(c);
    layOutCase(c);
    const bool complete = c.aircraft == Aircraft::Complete;

    // The wind as the settings describe it, in feet per second.
    const double speed = c.windKnots * kFeetPerSecondPerKnot;
    const double angle = c.windAngle * 3.14159265358979 / 180.0;
    const double fullX = speed * std::sin(angle) * kTimeStep;
    const double fullY = speed * std::cos(angle) * kTimeStep;

    const std::size_t calls = c.outputs.empty() ? 1 : c.outputs.size();
    for (std::size_t call = 0; call < calls; ++call) {
        SCOPED_TRACE(testing::Message() << "call " << call + 1);
        setBody(kStartX, kStartY, kStartAccel);
        setMotionFrame(kTimeStep, c.height);
        const std::uint32_t randomBefore = randomState;

        updateLinearMotion(kMotionContext, kMotionFrame);

        EXPECT_FLOAT_EQ(bodyVerticalAccel(), kStartAccel - 32.174f);
        EXPECT_NEAR(bodyX() - kStartX, fullX * c.driftShare, 1e-4);
        EXPECT_NEAR(bodyY() - kStartY, fullY * c.driftShare, 1e-4);
        if (!c.outputs.empty()) {
            EXPECT_NEAR(playerEngineOutput(), c.outputs[call], c.outputTolerance);
        }
        if (c.noRoll) {
            EXPECT_EQ(randomState, randomBefore);
        }
    }

    if (c.mixtureDiffAfter) {

        EXPECT_NEAR(mixtureDiff, *c.mixtureDiffAfter, 1e-12);

    }
    if (c.maxPowerOnAfter) {
        EXPECT_EQ(maxPowerOn, *c.maxPowerOnAfter);
    }
    if (complete) {
        // Sampled, reset and checked on the player's aircraft.
        EXPECT_EQ(player_altitude, c.altitude);
        EXPECT_EQ(lastDamageCheckMs, kClockMs);
        EXPECT_EQ(newAircraftFlag, 0);
        if (c.newAircraft) {
            EXPECT_EQ(maxPowerTicks, 0);
        }
    } else {
        // Nothing done for an aircraft that is not there; a new one still waits.
        EXPECT_EQ(player_altitude, kAltitudeUnset);
        EXPECT_EQ(lastDamageCheckMs, 0);
        EXPECT_EQ(newAircraftFlag, c.newAircraft);
        EXPECT_EQ(maxPowerTicks, 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MotionStep, testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// A new aircraft waits through steps without it and is reset at the first
// step that has it.
TEST(MotionStep, NewAircraftResetWaitsForTheAircraft) {
    resetHostSpace();
    writeSettingsFile("[Engine]\nType=2\n");
    initializePlugin();
    layOutBody();
    setHostEngineState(1);
    setMotionFrame(kTimeStep, 1000.0f);
    newAircraftFlag = 1;
    maxPowerTicks = 9;

    setHostClockMs(3000);
    updateLinearMotion(kMotionContext, kMotionFrame);
    EXPECT_EQ(newAircraftFlag, 1);

    layOutPlayerAircraft();
    setHostClockMs(4000);
    updateLinearMotion(kMotionContext, kMotionFrame);
    EXPECT_EQ(newAircraftFlag, 0);
    EXPECT_EQ(lastDamageCheckMs, 4000);
    EXPECT_EQ(maxPowerTicks, 0);
}

}  // namespace
