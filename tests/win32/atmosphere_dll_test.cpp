#include <bit>
#include <cstdint>
#include <cstring>

#include "support/player_aircraft.h"
#include "win32/stand_in_host.h"

namespace {

// The density of a flightState record, taken in ECX the way host code calls
// a member function: nothing popped, the float's bits in EAX.
TEST(DllAtmosphere, ComputeAirDensityTakesTheRecordInEcx) {
    HMODULE module = loadTamrix();
    ASSERT_NE(module, nullptr);
    *tamrixVariable<float>(module, "seaLevelTemperature") = 15.0f;
    *tamrixVariable<float>(module, "seaLevelPressure") = 101324.7265625f;
    float* playerAltitude = tamrixVariable<float>(module, "player_altitude");
    *playerAltitude = 77.0f;
    const void* computeAirDensity = tamrixExport(module, "computeAirDensity");

    // As floats, velocity 500 gives density 0.002377 and Mach 0.448 at altitude 0, and 0.000507
    // and 0.508 at 40000.
    const struct {
        float altitude, velocity;
        std::uint32_t densityBits, machBits;
    } cases[] = {
        {0.0f, 500.0f, 0x3B1BBF59, 0x3EE550D2},
        {40000.0f, 500.0f, 0x3A04CC0E, 0x3F0200A0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.altitude);
        std::memset(reinterpret_cast<void*>(std::uintptr_t{kPlayerFlightState}), 0, 0x400);
        setPlayerAltitude(c.altitude);
        setPlayerVelocity(c.velocity);
        // Starts nonzero, so the check for 0 fails if the call never fills it in.
        std::uint32_t changed = ~0u;
        const std::uint32_t bits = callChecked(computeAirDensity, kPlayerFlightState, nullptr, 0, &changed);
        EXPECT_EQ(changed, 0u);
        EXPECT_EQ(bits, c.densityBits);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(playerMach()), c.machBits);
        // The exported altitude keeps its 77: the record's altitude is not copied there.
        EXPECT_EQ(*playerAltitude, 77.0f);
    }
    FreeLibrary(module);
}

}  // namespace
