/*
 * Drives updateEngineForType call by call and checks the engine output, the sampled altitude and
 * the mixture error it leaves behind. The tests share global levers and loss factors plus an
 * aircraft laid out in host memory, so each starts from freshly prepared state, sets its inputs,
 * runs the updates and reads the results back. The expected outputs follow one lag rule: a call
 * adds a tenth of the gap to the target, plus 1, up to a cap.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/state.h"
#include "engine/output.h"
#include "support/default_settings.h"
#include "support/host_space.h"
#include "support/player_aircraft.h"

namespace {

class EngineOutput : public ::testing::Test {
protected:
    void SetUp() override { prepare(); }

    // Callable again from a test body, because the table tests run many cases inside one test and
    // SetUp runs only once for it. Without the repeat, values such as player_altitude would carry
    // over from the case before.
    static void prepare() {
        startWithPlayerAircraft();
        setHostEngineState(1);
    }

    static void setControls(std::uint32_t type, float air, float throttle, float fuel) {
        engine_type = type;
        air_mix = air;
        THR = throttle;
        fuel_mix = fuel;
    }

    // The output carries over between calls, so repeated runUpdates(1) walks along the lag curve
    // instead of starting again.
    static float runUpdates(int calls) {
        for (int i = 0; i < calls; ++i) updateEngineForType();
        return playerEngineOutput();
    }
};

TEST_F(EngineOutput, LagClimbsToFullOutputOnThe23rdCall) {
    setControls(1, 0.0f, 0.0f, 4.5f);
    // With target 100: 0 + 10 + 1 = 11, then 11 + 8.9 + 1 = 20.9, then 20.9 + 7.91 + 1 = 29.81.
    const float first[] = {11.0f, 20.9f, 29.81f};
    for (float expected : first) EXPECT_NEAR(runUpdates(1), expected, 0.00001);
    EXPECT_EQ(mixtureDiff, 0.0);
    // Without the cap, the output after n calls would be 110 × (1 − 0.9^n): about 99.17 at call 22
    // and 100.25 at call 23, which the cap turns into exactly 100.
    for (int call = 4; call <= 22; ++call) runUpdates(1);
    EXPECT_LT(playerEngineOutput(), 100.0f);
    EXPECT_EQ(runUpdates(1), 100.0f);
    EXPECT_EQ(runUpdates(5), 100.0f);
}

// One call from output 0, or enough calls to settle, for each engine type,
// at altitude 0 unless stated.
struct OutputCase {
    const char* what;
    std::uint32_t type;
    float altitude, air, throttle, fuel;
    float startOutput;
    int calls;
    float expected;
    double tolerance;  // 0: exact
};

// At a loss of 60 per unit of error, an error of 1 leaves target 40 and 1.1 leaves 34, which types
// 2 and 3 turn into 0; type 5 keeps a target of 39. Because of the extra 1 per call, an uncapped
// output settles 10 above its target, where a tenth of the gap cancels it: 40 ends near 50.
const OutputCase kOutputCases[] = {
    {"type 2, error exactly 1: target 40 stands", 2, 0, 0, 0, 3.5f, 0, 1, 5.0f, 0},
    {"type 2, error exactly 1: settles near 50", 2, 0, 0, 0, 3.5f, 0, 400, 50.0f, 0.001},
    {"type 2, target about 34 becomes 0", 2, 0, 0, 0, 3.4f, 0, 1, 1.0f, 0},
    {"type 2, floored target settles near 10", 2, 0, 0, 0, 3.4f, 0, 400, 10.0f, 0.001},
    // Exact bits: the lag worked out in single precision settles at 72.8209915.
    {"type 1 at 10000 ft settles at 72.8210144", 1, 10000, 0, 0, 4.5f, 0, 400, 72.8210144f, 0},
    {"types 1 and 2 ignore the levers", 1, 0, 3, 30, 4.5f, 0, 1, 11.0f, 0},
    {"type 3, target 40 stands", 3, 0, 10, 100, 3.5f, 0, 1, 5.0f, 0},
    {"type 3, target about 34 becomes 0", 3, 0, 10, 100, 3.4f, 0, 1, 1.0f, 0},
    {"type 3 settles at the cap of 50", 3, 0, 5, 50, 2.5f, 0, 400, 50.0f, 0},
    {"type 4, error 2: target 50", 4, 0, 10, 100, 2.5f, 0, 1, 6.0f, 0},
    {"type 4, error 2: settles near 60", 4, 0, 10, 100, 2.5f, 0, 400, 60.0f, 0.001},
    {"type 4, negative target becomes 0", 4, 0, 10, 10, 0.0f, 0, 1, 1.0f, 0},
    {"type 5, target 39 stands", 5, 0, 10, 39, 4.5f, 0, 1, 4.9f, 0.000001},
    {"type 3, lever 0 caps at 0", 3, 0, 0, 0, 2.5f, 30, 3, 0.0f, 0},
    {"type 4, lever 0 caps at 0", 4, 0, 0, 0, 2.5f, 30, 3, 0.0f, 0},
    {"type 5, lever 0 caps at 0", 5, 0, 0, 0, 2.5f, 30, 3, 0.0f, 0},
    {"type 3 at max power rises to 110", 3, 0, 11, 110, 4.9f, 0, 400, 110.0f, 0},
    {"type 4 at max power rises to 110", 4, 0, 11, 110, 4.9f, 0, 400, 110.0f, 0},
    {"type 5 at max power rises to 110", 5, 0, 11, 110, 4.9f, 0, 400, 110.0f, 0},
    {"type 0 runs nothing", 0, 0, 10, 100, 4.5f, 42, 3, 42.0f, 0},
    {"type 6 runs nothing", 6, 0, 10, 100, 4.5f, 42, 3, 42.0f, 0},
};

TEST_F(EngineOutput, TargetsFloorsAndCaps) {
    for (const OutputCase& c : kOutputCases) {
        SCOPED_TRACE(c.what);
        prepare();
        setControls(c.type, c.air, c.throttle, c.fuel);
        setPlayerAltitude(c.altitude);
        setPlayerEngineOutput(c.startOutput);
        const float output = runUpdates(c.calls);
        if (c.tolerance == 0) {
            EXPECT_EQ(output, c.expected);
        } else {
            EXPECT_NEAR(output, c.expected, c.tolerance);
        }
    }
}

TEST_F(EngineOutput, MixtureErrorAtAltitude) {
    setControls(1, 0.0f, 0.0f, 4.5f);
    setPlayerAltitude(10000.0f);
    runUpdates(1);
    EXPECT_EQ(player_altitude, 10000.0f);
    // The ideal mixture has dropped from 4.5 at sea level to about 3.8804, and 4.5 − 3.8804 =
    // 0.6196.
    EXPECT_NEAR(mixtureDiff, 0.6196, 0.0001);
    // A mixture below the ideal counts the same as one above it.
    fuel_mix = 3.2607f;
    runUpdates(1);
    EXPECT_NEAR(mixtureDiff, 0.6196, 0.0001);
}

// Each type reaches its own routine: with these controls the three give
// different outputs after one call from 0.
TEST_F(EngineOutput, DispatchByEngineType) {
    // Types 1 and 2 lose 2.5 × 20 = 50, so the target is 50 and one call gives 0 + 5 + 1 = 6. By
    // the same lag, 5.5 and 5.375 stand for targets of 45 and 43.75.
    const float expected[] = {0.0f, 6.0f, 6.0f, 5.5f, 5.375f, 5.375f, 0.0f, 0.0f};
    for (std::uint32_t type = 0; type < 8; ++type) {
        SCOPED_TRACE(type);
        prepare();
        rotary_constant = 20;
        setControls(type, 5.0f, 50.0f, 2.0f);
        // Not 0, so that sampling shows: types 0, 6 and 7 must leave player_altitude at 0.
        setPlayerAltitude(1.0f);
        EXPECT_NEAR(runUpdates(1), expected[type], 0.001);
        EXPECT_EQ(player_altitude, type >= 1 && type <= 5 ? 1.0f : 0.0f);
    }
}

TEST_F(EngineOutput, StoppedEngineDropsToZeroButStillSamples) {
    for (std::uint32_t type = 1; type <= 5; ++type) {
        SCOPED_TRACE(type);
        prepare();
        setHostEngineState(2);
        setControls(type, 10.0f, 100.0f, 3.5f);
        setPlayerAltitude(5000.0f);
        // The lag alone could not bring 80 below 80 − 8 + 1 = 73 in one call, so reaching 0 shows
        // that a stopped engine bypasses it.
        setPlayerEngineOutput(80.0f);
        runUpdates(1);
        EXPECT_EQ(playerEngineOutput(), 0.0f);
        EXPECT_EQ(player_altitude, 5000.0f);
        EXPECT_GT(mixtureDiff, 0.0);
    }
}

// A setting of -1 reads as 4294967295: a huge loss, not a gain.
TEST_F(EngineOutput, LossFactorsAreUnsigned) {
    // An error of 0.1 times 4294967295 pushes the target far below 0, so it becomes 0 and one call
    // gives 1. A signed -1 would leave the target near 100 and the output near 11.
    rotary_constant = 0xFFFFFFFFu;
    stationary_constant = 0xFFFFFFFFu;
    for (std::uint32_t type : {1u, 3u, 4u}) {
        SCOPED_TRACE(type);
        setPlayerEngineOutput(0.0f);
        setControls(type, 10.0f, 100.0f, 4.4f);
        EXPECT_EQ(runUpdates(1), 1.0f);
    }
}

// Without a player aircraft, or with a null pointer in the chain to its
// flightState, the routines leave everything alone.
TEST_F(EngineOutput, MissingAircraftIsSkipped) {
    const struct {
        const char* what;
        HostAddr addr, value;
    } breaks[] = {
        {"no aircraft", kHostPlayerAircraft, 0},
        {"no link", kPlayerAircraft + kAircraftFlightLink, 0},
        {"no flightState", kPlayerFlightLink + kFlightLinkState, 0},
    };
    for (const auto& b : breaks) {
        for (std::uint32_t type = 1; type <= 5; ++type) {
            SCOPED_TRACE(testing::Message() << b.what << ", type " << type);
            prepare();
            setControls(type, 10.0f, 100.0f, 2.0f);
            setPlayerAltitude(3000.0f);
            setPlayerEngineOutput(33.0f);
            // Marker values that differ from what a sample would store, such as altitude 3000, so
            // that a stray write shows.
            player_altitude = 7.0f;
            mixtureDiff = 0.25;
            hostWrite<HostAddr>(b.addr, b.value);
            runUpdates(1);
            EXPECT_EQ(player_altitude, 7.0f);
            EXPECT_EQ(mixtureDiff, 0.25);
            EXPECT_EQ(playerEngineOutput(), 33.0f);
        }
    }
}

}  // namespace
