// The module's motion step against the step as its rules read
// (support/literal_motion.h, which make bench times it against): the same
// body, engine output, mixture error and altitude, to the bit, over a
// flight whose altitude stays, changes by a foot, crosses 35000 feet and
// goes below sea level, with a new sea level in the middle of it, for every
// engine type.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>

#include "core/exports.h"
#include "core/startup.h"
#include "core/state.h"
#include "engine/atmosphere.h"
#include "support/host_space.h"
#include "support/literal_motion.h"
#include "support/motion_records.h"
#include "support/player_aircraft.h"

namespace {

struct Results {
    float x, y, accel, output, altitude;
    double mixtureDiff;
};

Results results(float altitude, double mixtureDiff) {
    return {bodyX(), bodyY(), bodyVerticalAccel(), playerEngineOutput(), altitude, mixtureDiff};
}

void expectSame(const Results& module, const Results& literal, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(module.x), std::bit_cast<std::uint32_t>(literal.x));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(module.y), std::bit_cast<std::uint32_t>(literal.y));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(module.accel), std::bit_cast<std::uint32_t>(literal.accel));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(module.output), std::bit_cast<std::uint32_t>(literal.output))
        << module.output << " against " << literal.output;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(module.altitude), std::bit_cast<std::uint32_t>(literal.altitude));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(module.mixtureDiff), std::bit_cast<std::uint64_t>(literal.mixtureDiff))
        << module.mixtureDiff << " against " << literal.mixtureDiff;
}

class LiteralMotionStep : public testing::TestWithParam<std::uint32_t> {};

TEST_P(LiteralMotionStep, GivesWhatTheRulesRead) {
    const std::uint32_t type = GetParam();
    resetHostSpace();
    char settings[96];
    std::snprintf(settings, sizeof settings, "[Wind]\nVelocity=20\nAngle=30\n[Engine]\nType=%u\n", type);
    writeSettingsFile(settings);
    initializePlugin();
    layOutPlayerAircraft();
    layOutBody();
    setHostEngineState(1);
    setHostClockMs(500);  // the wear check not due
    fuel_mix = 3.9f;
    air_mix = 8.0f;
    THR = 80.0f;

    LiteralMotion literal;
    literal.engineType = engine_type;
    literal.rotaryConstant = rotary_constant;
    literal.stationaryConstant = stationary_constant;
    literal.seaLevelTemperature = seaLevelTemperature;
    literal.seaLevelPressure = seaLevelPressure;
    literal.windFpsSin = windFpsSin;
    literal.windFpsCos = windFpsCos;
    literal.fuelMix = fuel_mix;
    literal.airMix = air_mix;
    literal.throttle = THR;

    // It ends where it starts, so the new sea level meets the altitude last asked.
    const float altitudes[] = {8000.0f, 8000.0f, 8001.0f, 8001.0f, 35000.0f, 40000.0f, -500.0f, 0.0f, 8000.0f};
    const float heights[] = {8000.0f, 399.0f, 1.0f};
    float output = 30.0f;
    float x = 10.0f, y = -20.0f, accel = 5.0f;
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {  // a new sea level: what was remembered for the old one no longer holds
            setSeaLevel(-5.0f, 99000.0f);
            literal.seaLevelTemperature = -5.0f;
            literal.seaLevelPressure = 99000.0f;
        }
        int step = 0;
        for (const float altitude : altitudes) {
            setMotionFrame(1.0f / 30.0f, heights[step++ % 3]);
            setPlayerAltitude(altitude);

            setBody(x, y, accel);
            setPlayerEngineOutput(output);
            updateLinearMotion(kMotionContext, kMotionFrame);
            const Results module = results(player_altitude, mixtureDiff);

            setBody(x, y, accel);
            setPlayerEngineOutput(output);
            literalMotionStep(literal, kMotionContext, kMotionFrame);
            char when[64];
            std::snprintf(when, sizeof when, "round %d, %.0f feet", round, static_cast<double>(altitude));
            expectSame(module, results(literal.playerAltitude, literal.mixtureDiff), when);
            x = module.x, y = module.y, accel = module.accel, output = module.output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EngineTypes, LiteralMotionStep, testing::Values(0u, 1u, 2u, 3u, 4u, 5u));

}  // namespace
