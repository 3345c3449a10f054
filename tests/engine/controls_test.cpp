/*
 * Drives the engine controls through their entry points (throttle events, max power on and off,
 * the two mixture keys, aircraft creation) and checks the levers, the output and the host fields
 * they leave. A test puts the engine type, mode flag, engine state and previous axis in place
 * first, then makes the call, because the call picks its path from them. The levers and flags are
 * globals, so table-driven tests call prepare() again for each case. Expected values rest on two
 * scales: an axis a gives an air lever of (1 - a) x 10 and a throttle of (1 - a) x 100, and the
 * sea-level ideal mixture is 0.5 + 0.4 x the air lever.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/exports.h"
#include "core/state.h"
#include "engine/atmosphere.h"
#include "engine/controls.h"
#include "support/default_settings.h"
#include "support/host_space.h"
#include "support/player_aircraft.h"

namespace {

// The event record starts where the player's records end, so writing an axis into it does not
// disturb the aircraft.
constexpr HostAddr kInputEvent = kPlayerRecordsEnd;

class EngineControls : public ::testing::Test {
protected:
    void SetUp() override { prepare(); }

    // Static and separate from SetUp so that loops can start over between cases; without it the
    // levers, maxPowerOn and the stored axis of one case would leak into the next. The engine is
    // left running, so a test of a stopped one sets the state to 0 after this call.
    static void prepare() {
        startWithPlayerAircraft();
        setHostEngineState(1);
    }

    // The handler also stores the axis in the host's field, where the next event finds it as the
    // previous axis. Two calls in a row are therefore not independent.
    static void throttleTo(float axis) {
        hostWrite<float>(kInputEvent + kInputEventAxis, axis);
        changeThrottleEvent(kInputEvent);
    }

    static float throttleAxis() { return hostRead<float>(kHostThrottleAxis); }

    // Writes the globals directly, so no engine update runs and the mixture does not follow the
    // air lever, as it would after an event with type 4 or 5.
    static void setLevers(float air, float throttle, float fuel) {
        air_mix = air;
        THR = throttle;
        fuel_mix = fuel;
    }
};

TEST_F(EngineControls, ThrottleAxisSetsTheLevers) {
    // Axis 0.25 gives (1 - 0.25) x 10 = 7.5 and x 100 = 75. The axis is not clamped at 0: -0.1
    // gives 11 and 110, the same levers as max power.
    const struct {
        float axis, air, throttle;
    } cases[] = {{0.0f, 10.0f, 100.0f}, {1.0f, 0.0f, 0.0f}, {0.25f, 7.5f, 75.0f}, {-0.1f, 11.0f, 110.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        prepare();
        maxPowerOn = 1;
        throttleTo(c.axis);
        EXPECT_EQ(air_mix, c.air);
        EXPECT_EQ(THR, c.throttle);
        EXPECT_EQ(maxPowerOn, 0);
        EXPECT_EQ(throttleAxis(), c.axis);
        // Type 0: the throttle maps straight onto the output.
        EXPECT_EQ(playerEngineOutput(), c.throttle < 10.0f ? 10.0f : c.throttle);
    }
}

// -2.0 or less in hostThrottleAxis before the event keeps the levers for
// that one event; everything else of the event still happens.
TEST_F(EngineControls, MarkedPreviousAxisKeepsTheLevers) {
    // The limit is inclusive: -2.0 itself keeps the levers, -1.99 already moves them.
    const struct {
        float previous;
        bool moves;
    } cases[] = {{-2.0f, false}, {-2.5f, false}, {-1.99f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        prepare();
        engine_type = 3;
        setLevers(3.0f, 30.0f, 2.0f);
        maxPowerOn = 1;
        setPlayerAltitude(500.0f);
        hostWrite<float>(kHostThrottleAxis, c.previous);
        throttleTo(0.5f);
        EXPECT_EQ(air_mix, c.moves ? 5.0f : 3.0f);
        EXPECT_EQ(THR, c.moves ? 50.0f : 30.0f);
        EXPECT_EQ(maxPowerOn, 0);
        EXPECT_EQ(throttleAxis(), 0.5f);
        EXPECT_EQ(player_altitude, 500.0f);  // the engine update ran
        EXPECT_GT(playerEngineOutput(), 0.0f);
        // The first event replaced the mark with 0.5, so this identical one moves the levers.
        throttleTo(0.5f);
        EXPECT_EQ(air_mix, 5.0f);
        EXPECT_EQ(THR, 50.0f);
    }
}

// Max power, then an event after the host marked the axis: the max-power
// levers stay for that event and the engine update runs with them; only the
// next event moves the levers.
TEST_F(EngineControls, MaxPowerThenAnEventAfterTheMarkedAxis) {
    // Worked back from the output, type 3 has a target of 83.6 (8.36 + 90 + 1 = 99.36) and type 4
    // one of 110 (11 + 90 + 1 = 102). Type 3 keeps its mixture at 4.5, while type 4's follows the
    // lever to 4.9, the ideal for air lever 11.
    const struct {
        std::uint32_t type;
        float fuelAtMaxPower;
        double output;  // 0.1 x target + 0.9 x 100 + 1, capped at 110 by air lever 11
    } cases[] = {{3, 4.5f, 99.36}, {4, 4.9f, 102.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        prepare();
        engine_type = c.type;
        setLevers(10.0f, 100.0f, 4.5f);
        engageMaxPower();
        EXPECT_EQ(fuel_mix, c.fuelAtMaxPower);
        setPlayerEngineOutput(100.0f);
        hostWrite<float>(kHostThrottleAxis, -2.0f);
        throttleTo(0.5f);
        EXPECT_EQ(maxPowerOn, 0);
        EXPECT_EQ(air_mix, 11.0f);
        EXPECT_EQ(THR, 110.0f);
        EXPECT_EQ(fuel_mix, c.fuelAtMaxPower);
        EXPECT_EQ(throttleAxis(), 0.5f);
        EXPECT_NEAR(playerEngineOutput(), c.output, 1e-4);
        throttleTo(0.5f);
        EXPECT_EQ(air_mix, 5.0f);
        EXPECT_EQ(THR, 50.0f);
    }
}

// An axis above 1 gives a negative air lever; a stopped engine's output then
// ends at its cap, 10 x air_mix, below 0: nothing bounds it from below.
TEST_F(EngineControls, StoppedEngineWithANegativeLeverEndsAtTenTimesIt) {
    // For types 4 and 5 the mixture starts at the ideal of lever 10, a distance of 0. Axis 1.5
    // asks for lever -5, whose ideal is -1.5; the mixture stops at 0, which is the ideal of lever
    // -0.5 / 0.4 = -1.25. The output then ends at about -12.5.
    const struct {
        std::uint32_t type;
        float axis, air;
    } cases[] = {{3, 1.5f, -5.0f}, {3, 3.0f, -20.0f},
                 // The mixture follows the lever to 0 and takes the lever back to about -1.25.
                 {4, 1.5f, -1.25f}, {5, 1.5f, -1.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " axis " << c.axis);
        prepare();
        setHostEngineState(0);
        engine_type = c.type;
        setLevers(10.0f, 100.0f, 4.5f);
        setPlayerEngineOutput(80.0f);
        throttleTo(c.axis);
        EXPECT_NEAR(air_mix, c.air, 1e-6);
        // Computed from the lever as it ended, not from the table, because the table's air value
        // is only matched within a tolerance.
        EXPECT_EQ(playerEngineOutput(), static_cast<float>(10.0 * static_cast<double>(air_mix)));
        EXPECT_LT(playerEngineOutput(), 0.0f);
    }
}

// While hostModeFlag is set, and always for type 0, the throttle maps onto
// the output with a floor of 10, running or not.
TEST_F(EngineControls, DirectMapping) {
    // Axis 0.95 would give an output of 5 and is raised to 10. A mode of -1 counts as set just as
    // 1 does, and takes even type 1 off its own engine update.
    const struct {
        std::uint32_t type;
        std::int32_t mode, engineState;
        float axis, output;
    } cases[] = {
        {3, 1, 1, 0.95f, 10.0f}, {3, 1, 0, 0.95f, 10.0f}, {3, 1, 1, 0.5f, 50.0f}, {4, 1, 0, 0.5f, 50.0f},
        {1, -1, 1, 0.5f, 50.0f}, {0, 0, 1, 0.5f, 50.0f},  {0, 0, 0, 0.95f, 10.0f}, {0, 1, 1, 1.0f, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode << " axis " << c.axis);
        prepare();
        engine_type = c.type;
        setHostModeFlag(c.mode);
        setHostEngineState(c.engineState);
        setLevers(10.0f, 100.0f, 4.5f);
        setPlayerEngineOutput(77.0f);
        // An engine update would copy this 900 into player_altitude; the 0 found there afterwards
        // shows that none ran.
        setPlayerAltitude(900.0f);
        throttleTo(c.axis);
        EXPECT_EQ(playerEngineOutput(), c.output);
        EXPECT_EQ(player_altitude, 0.0f);  // no engine update
    }
}

// Types 1 and 2 keep the levers moving, but their engine update ignores them.
TEST_F(EngineControls, FixedAirEnginesDoNotFollowTheAxis) {
    for (std::uint32_t type : {1u, 2u}) {
        SCOPED_TRACE(type);
        float outputs[2];
        const float axes[] = {0.0f, 0.75f};
        for (int i = 0; i < 2; ++i) {
            prepare();
            engine_type = type;
            setLevers(10.0f, 100.0f, 4.5f);
            setPlayerEngineOutput(50.0f);
            throttleTo(axes[i]);
            // Shows that the event did move the lever, to 10 or 2.5, so equal outputs cannot come
            // from an event that was dropped.
            EXPECT_EQ(air_mix, (1.0f - axes[i]) * 10.0f);
            outputs[i] = playerEngineOutput();
        }
        EXPECT_EQ(outputs[0], outputs[1]);
        EXPECT_EQ(outputs[0], 56.0f);  // 0.1 x 100 + 0.9 x 50 + 1
    }
}

// Type 4: the fuel mixture keeps its distance from the lever's sea-level
// ideal, stopping at 0 or 10 with the lever held where that distance fits.
TEST_F(EngineControls, MixtureFollowsTheAirLever) {
    enum Action { Throttle, MaxPower, MaxPowerThenRelease };
    // Throttle from 4.0: the distance is 4.0 - 4.5 = -0.5, and lever 5 has the ideal 2.5, giving
    // 2.0. From 0.5 the distance is -4, so lever 5 would need -1.5; the mixture stops at 0 and the
    // lever at 8.75, where the ideal is 4. From 9.0 at lever 5 the distance is +6.5, so the
    // mixture stops at 10 and the lever at 7.5. THR is not held back with the air lever.
    const struct {
        const char* what;
        Action action;
        float air, fuel;
        float wantAir, wantThrottle, wantFuel;
        double fuelTolerance;
    } cases[] = {
        {"throttle from 4.0", Throttle, 10.0f, 4.0f, 5.0f, 50.0f, 2.0f, 0},
        {"throttle from 0.5 stops at 0", Throttle, 10.0f, 0.5f, 8.75f, 50.0f, 0.0f, 0},
        {"max power from 6.0", MaxPower, 10.0f, 6.0f, 11.0f, 110.0f, 6.4f, 0.000001},
        {"max power from 9.0 stops at 10", MaxPower, 5.0f, 9.0f, 7.5f, 110.0f, 10.0f, 0},
        {"release after that", MaxPowerThenRelease, 5.0f, 9.0f, 7.5f, 100.0f, 10.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prepare();
        engine_type = 4;
        // The release case runs with the mode flag set: the mixture still follows the lever there,
        // although the mixture keys are refused in that mode.
        setHostModeFlag(c.action == MaxPowerThenRelease ? 1 : 0);
        setLevers(c.air, 100.0f, c.fuel);
        if (c.action == Throttle) throttleTo(0.5f);
        if (c.action != Throttle) engageMaxPower();
        if (c.action == MaxPowerThenRelease) releaseMaxPower();
        EXPECT_EQ(air_mix, c.wantAir);
        EXPECT_EQ(THR, c.wantThrottle);
        EXPECT_NEAR(fuel_mix, c.wantFuel, c.fuelTolerance);
        EXPECT_EQ(maxPowerOn, c.action == MaxPower ? 1 : 0);
    }
}

// Type 5 has no mixture keys: after aircraft creation its mixture is the
// sea-level ideal of whatever lever the throttle gives.
TEST_F(EngineControls, Type5MixtureStaysAtTheLeversIdeal) {
    engine_type = 5;
    // Creation puts the lever at 10 and the mixture at 4.5, its ideal, so the distance carried
    // through the events below is 0.
    inPlayersAircraftCtor();
    const float axes[] = {1.0f, 0.5f, 0.3f, 0.0f, 0.77f, 1.0f};
    for (float axis : axes) {
        SCOPED_TRACE(axis);
        throttleTo(axis);
        EXPECT_NEAR(fuel_mix, idealMixtureFor(air_mix), 0.000001);
    }
    EXPECT_NEAR(fuel_mix, 0.5f, 0.000001);
    engageMaxPower();
    EXPECT_NEAR(fuel_mix, 4.9f, 0.000001);
    // A key that was taken would leave 4.8.
    decreaseFuelMix();
    EXPECT_NEAR(fuel_mix, 4.9f, 0.000001);
}

TEST_F(EngineControls, MaxPowerByEngineType) {
    for (std::uint32_t type = 0; type <= 6; ++type) {
        SCOPED_TRACE(type);
        prepare();
        engine_type = type;
        // These levers keep types 4 and 5 away from the mixture's upper end: 4.0 lies 0.3 above
        // the ideal of lever 8, so lever 11 needs only 5.2 and is reached in full.
        setLevers(8.0f, 80.0f, 4.0f);
        const bool engages = type != 1 && type != 2;
        engageMaxPower();
        EXPECT_EQ(maxPowerOn, engages ? 1 : 0);
        EXPECT_EQ(air_mix, engages ? 11.0f : 8.0f);
        EXPECT_EQ(THR, engages ? 110.0f : 80.0f);
        // Engaging again repeats it.
        air_mix = 9.0f;
        engageMaxPower();
        EXPECT_EQ(air_mix, engages ? 11.0f : 9.0f);
    }
}

TEST_F(EngineControls, ReleaseMaxPower) {
    // Release does nothing unless maxPowerOn is set, even with the levers at 11 and 110. Types 1
    // and 2 ignore it even when the flag is set, which the test has to force because engaging
    // never sets it for them.
    const struct {
        std::uint32_t type;
        std::int32_t on;
        bool releases;
    } cases[] = {{3, 1, true}, {0, 1, true}, {3, 0, false}, {1, 1, false}, {2, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " on " << c.on);
        prepare();
        engine_type = c.type;
        setLevers(11.0f, 110.0f, 4.5f);
        maxPowerOn = c.on;
        releaseMaxPower();
        EXPECT_EQ(maxPowerOn, c.releases ? 0 : c.on);
        EXPECT_EQ(air_mix, c.releases ? 10.0f : 11.0f);
        EXPECT_EQ(THR, c.releases ? 100.0f : 110.0f);
    }
}

TEST_F(EngineControls, MixtureKeysStepAndClamp) {
    engine_type = 2;
    fuel_mix = 4.5f;
    // The result is rounded to a float at each step, so 45 steps from 4.5 end about 0.000002 above
    // 0. The 46th would go below and is clamped.
    for (int i = 0; i < 45; ++i) decreaseFuelMix();
    EXPECT_GT(fuel_mix, 0.0f);
    EXPECT_NEAR(fuel_mix, 0.000002, 0.000001);
    decreaseFuelMix();
    EXPECT_EQ(fuel_mix, 0.0f);
    decreaseFuelMix();
    EXPECT_EQ(fuel_mix, 0.0f);

    // The step is the float 0.1 widened: from 0.1 it lands on 0 exactly
    // (0.1 as a double would leave 1.5e-9).
    fuel_mix = 0.1f;
    decreaseFuelMix();
    EXPECT_EQ(fuel_mix, 0.0f);
    fuel_mix = 9.9f;
    increaseFuelMix();
    EXPECT_EQ(fuel_mix, 10.0f);

    // 54 steps end slightly above 9.9, so the next one would pass 10 and is cut to it.
    fuel_mix = 4.5f;
    for (int i = 0; i < 54; ++i) increaseFuelMix();
    EXPECT_LT(fuel_mix, 10.0f);
    EXPECT_GT(fuel_mix + 0.1f, 10.0f);
    increaseFuelMix();
    EXPECT_EQ(fuel_mix, 10.0f);
    increaseFuelMix();
    EXPECT_EQ(fuel_mix, 10.0f);
}

TEST_F(EngineControls, MixtureKeysByTypeAndMode) {
    const struct {
        std::uint32_t type;
        std::int32_t mode;
        bool takes;
    } cases[] = {{0, 0, false}, {1, 0, false}, {2, 0, true}, {3, 0, true}, {4, 0, true},
                 {5, 0, false}, {6, 0, true},  {2, 1, false}, {4, -1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
        prepare();
        engine_type = c.type;
        setHostModeFlag(c.mode);
        setLevers(10.0f, 100.0f, 4.5f);
        mixtureOffset = 1.25f;
        increaseFuelMix();
        EXPECT_EQ(fuel_mix, c.takes ? 4.6f : 4.5f);
        // One step up and two down end at 4.4 instead of back at 4.5, so keys that work cannot be
        // mistaken for refused ones.
        decreaseFuelMix();
        decreaseFuelMix();
        EXPECT_EQ(fuel_mix, c.takes ? 4.4f : 4.5f);
        EXPECT_EQ(air_mix, 10.0f);
        EXPECT_EQ(mixtureOffset, 1.25f);
    }
}

TEST_F(EngineControls, AircraftCreationSetsTheLevers) {
    engine_type = 4;
    // Creation writes the levers outright. Had the type 4 mixture followed the lever from here,
    // its distance of 7.3 would have driven it to 10 instead of 4.5.
    setLevers(3.0f, 30.0f, 9.0f);
    maxPowerOn = 1;
    idealMixture = 1.5f;
    mixtureOffset = -2.0f;
    hostWrite<float>(kHostThrottleAux, 0.75f);
    hostWrite<float>(kHostThrottleAxis, 0.25f);
    setPlayerEngineOutput(64.0f);

    EXPECT_EQ(inPlayersAircraftCtor(), 0x0C000000u);
    EXPECT_EQ(air_mix, 10.0f);
    EXPECT_EQ(THR, 100.0f);
    EXPECT_EQ(fuel_mix, 4.5f);
    EXPECT_EQ(newAircraftFlag, 1);
    EXPECT_EQ(hostRead<float>(kHostThrottleAux), 0.0f);
    // Left alone.
    EXPECT_EQ(maxPowerOn, 1);
    EXPECT_EQ(idealMixture, 1.5f);
    EXPECT_EQ(mixtureOffset, -2.0f);
    EXPECT_EQ(throttleAxis(), 0.25f);
    EXPECT_EQ(playerEngineOutput(), 64.0f);
}

// Without a player aircraft the levers and keys still work; nothing reads or
// writes the missing records.
TEST_F(EngineControls, MissingAircraftKeepsTheLevers) {
    for (std::uint32_t type : {0u, 2u, 3u, 4u}) {
        SCOPED_TRACE(type);
        prepare();
        // Only the flight link is cleared. The output can still be written and read, so the 33
        // found at the end shows that neither the events nor max power touched it.
        hostWrite<HostAddr>(kPlayerAircraft + kAircraftFlightLink, 0);
        setPlayerEngineOutput(33.0f);
        player_altitude = 7.0f;
        engine_type = type;
        EXPECT_EQ(inPlayersAircraftCtor(), 0x0C000000u);
        throttleTo(0.5f);
        EXPECT_EQ(THR, 50.0f);
        EXPECT_EQ(throttleAxis(), 0.5f);
        // The second event takes the direct mapping, so both paths of the throttle handler meet
        // the missing link.
        setHostModeFlag(1);
        throttleTo(0.25f);
        EXPECT_EQ(THR, 75.0f);
        setHostModeFlag(0);
        engageMaxPower();
        EXPECT_EQ(THR, type == 2 ? 75.0f : 110.0f);
        const float fuel = fuel_mix;
        increaseFuelMix();
        EXPECT_EQ(fuel_mix, type == 0 ? fuel : static_cast<float>(fuel + static_cast<double>(0.1f)));
        EXPECT_EQ(playerEngineOutput(), 33.0f);
        EXPECT_EQ(player_altitude, 7.0f);
    }
}

}  // namespace
