/*
 * Drives the DLL's throttle, full-power and mixture exports as a host would, and reads the results
 * both from its exported variables and from the host's memory. The fixture lays out the host
 * state, loads the module and looks up its exports; each test then picks an engine type, runs the
 * aircraft constructor and sends events.
 */
#include <cstdint>
#include <cstring>

#include "support/player_aircraft.h"
#include "win32/stand_in_host.h"

namespace {

using NoArgs = void(__stdcall*)();
using ThrottleEvent = void(__stdcall*)(std::uint32_t inputEvent);
using AircraftCtor = std::uint32_t(__stdcall*)();

// The DLL's exported state and control functions, with a player aircraft
// laid out in this stand-in host image.
class DllControls : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared before the layout; the other way round it would wipe whatever of the aircraft
        // lies in this area.
        std::memset(reinterpret_cast<void*>(std::uintptr_t{kRecordArea}), 0, 0x2000);
        layOutPlayerAircraft();
        setHostModeFlag(0);
        setHostEngineState(1);
        hostWrite<float>(kHostThrottleAxis, 0.0f);
        module = loadTamrix();
        // A failed assertion leaves SetUp here, so no export is looked up in a null module.
        ASSERT_NE(module, nullptr);
        engineType = tamrixVariable<std::uint32_t>(module, "engine_type");
        fuelMix = tamrixVariable<float>(module, "fuel_mix");
        airMix = tamrixVariable<float>(module, "air_mix");
        throttle = tamrixVariable<float>(module, "THR");
        maxPowerOn = tamrixVariable<std::int32_t>(module, "maxPowerOn");
        playerAltitude = tamrixVariable<float>(module, "player_altitude");
        changeThrottleEvent = tamrixFunction<ThrottleEvent>(module, "changeThrottleEvent");
        engageMaxPower = tamrixFunction<NoArgs>(module, "engageMaxPower");
        increaseFuelMix = tamrixFunction<NoArgs>(module, "increaseFuelMix");
        decreaseFuelMix = tamrixFunction<NoArgs>(module, "decreaseFuelMix");
        inPlayersAircraftCtor = tamrixFunction<AircraftCtor>(module, "inPlayersAircraftCtor");
    }
    void TearDown() override {
        // TearDown runs even after SetUp failed, when module is still null.
        if (module) FreeLibrary(module);
    }

    // The event is passed by address, so the axis has to be in the host's record before the call.
    void throttleTo(float axis) {
        hostWrite<float>(kInputEvent + kInputEventAxis, axis);
        changeThrottleEvent(kInputEvent);
    }

    HMODULE module = nullptr;
    // These point into the loaded module: writing through them changes the DLL's own state, and
    // they dangle once it is freed.
    std::uint32_t* engineType = nullptr;
    float* fuelMix = nullptr;
    float* airMix = nullptr;
    float* throttle = nullptr;
    std::int32_t* maxPowerOn = nullptr;
    float* playerAltitude = nullptr;
    ThrottleEvent changeThrottleEvent = nullptr;
    NoArgs engageMaxPower = nullptr;
    NoArgs increaseFuelMix = nullptr;
    NoArgs decreaseFuelMix = nullptr;
    AircraftCtor inPlayersAircraftCtor = nullptr;
};

TEST_F(DllControls, WithoutAnEngineModelTheThrottleDrivesTheOutput) {
    EXPECT_EQ(*engineType, 0u);  // no settings file
    // A nonzero value put there first, so that the 0 read below shows the constructor cleared it.
    hostWrite<float>(kHostThrottleAux, 0.5f);
    EXPECT_EQ(inPlayersAircraftCtor(), 0x0C000000u);
    EXPECT_EQ(*airMix, 10.0f);
    EXPECT_EQ(*throttle, 100.0f);
    EXPECT_EQ(*fuelMix, 4.5f);
    EXPECT_EQ(hostRead<float>(kHostThrottleAux), 0.0f);

    throttleTo(0.5f);
    EXPECT_EQ(*airMix, 5.0f);
    EXPECT_EQ(*throttle, 50.0f);
    EXPECT_EQ(hostRead<float>(kHostThrottleAxis), 0.5f);
    EXPECT_EQ(playerEngineOutput(), 50.0f);
    // The output does not simply follow the lever: 0.5 gives 50, but 0.95 gives 10.
    throttleTo(0.95f);
    EXPECT_EQ(playerEngineOutput(), 10.0f);

    engageMaxPower();
    EXPECT_EQ(*maxPowerOn, 1);
    EXPECT_EQ(*airMix, 11.0f);
    EXPECT_EQ(*throttle, 110.0f);
    increaseFuelMix();  // no mixture keys without an engine model
    EXPECT_EQ(*fuelMix, 4.5f);
}

TEST_F(DllControls, StationaryEngineThroughTheExports) {
    *engineType = 4;
    inPlayersAircraftCtor();
    *fuelMix = 4.0f;
    setPlayerEngineOutput(20.0f);
    setPlayerAltitude(0.0f);
    *playerAltitude = 123.0f;

    // Half throttle also halves the fuel mix, from 4 to 2.
    throttleTo(0.5f);
    EXPECT_EQ(*airMix, 5.0f);
    EXPECT_EQ(*throttle, 50.0f);
    EXPECT_EQ(*fuelMix, 2.0f);
    // The engine update ran: mixture error 0.5 against the lever's ideal
    // of 2.5, target 50 - 25 x 0.5 x 5 / 10 = 43.75, a tenth of the way
    // from 20 plus one point.
    EXPECT_EQ(*playerAltitude, 0.0f);
    // 20 + (43.75 - 20) / 10 + 1 = 23.375.
    EXPECT_EQ(playerEngineOutput(), 23.375f);

    increaseFuelMix();
    EXPECT_EQ(*fuelMix, 2.1f);
    decreaseFuelMix();
    decreaseFuelMix();
    // One step up and two down from 2.0, each of 0.1. As 0.1 has no exact float, the result is
    // compared with a tolerance, then kept for the exact check below.
    const float stepped = *fuelMix;
    EXPECT_NEAR(stepped, 1.9f, 0.000001);

    *engineType = 5;
    // With engine type 5 the mixture key changes nothing.
    increaseFuelMix();
    EXPECT_EQ(*fuelMix, stepped);
}

}  // namespace
