/*
 * Defines the module's shared state and can put it back to its values at load. Both lists are
 * expanded twice, once into definitions and once into assignments, so a scalar's first and
 * restored values cannot drift apart. The two character tables stand outside the lists and are
 * cleared by hand.
 */
#include "core/state.h"

#include <cstring>

#include "core/reload.h"
#include "engine/atmosphere.h"

// Each scalar once, with its type, name and value at load: the definitions and
// restoreLoadState() both come from this list.
#define TAMRIX_EXPORTED_SCALARS(X)         \
    X(std::uint32_t, engine_type, 0)       \
    X(std::uint32_t, rotary_constant, 55)  \
    X(std::uint32_t, stationary_constant, 25) \
    X(float, seaLevelTemperature, 15.0f)   \
    X(float, seaLevelPressure, 95991.84375f) \
    X(float, fuel_mix, 0.0f)               \
    X(float, air_mix, 0.0f)                \
    X(float, THR, 0.0f)                    \
    X(std::int32_t, maxPowerOn, 0)         \
    X(float, player_altitude, 0.0f)

// A new row is defined and restored with no further change in this file. These names are expanded
// outside the extern "C" block.
#define TAMRIX_INTERNAL_SCALARS(X)         \
    X(double, mixtureDiff, 0.0)            \
    X(float, idealMixture, 0.0f)           \
    X(float, mixtureOffset, 0.0f)          \
    X(std::int32_t, newAircraftFlag, 0)    \
    X(double, damageChance, 0.0)           \
    X(std::int32_t, lastDamageCheckMs, 0)  \
    X(std::int32_t, maxPowerTicks, 0)      \
    X(double, maxPowerBaseline, 0.0)       \
    X(bool, maxPowerBaselineComputed, false) \
    X(std::int32_t, lastUnjamCheckMs, 0)   \
    X(std::uint8_t, unjamPending, 0)       \
    X(std::int32_t, windVelocity, 0)       \
    X(std::int32_t, windAngle, 0)          \
    X(float, windFpsSin, 0.0f)             \
    X(float, windFpsCos, 0.0f)             \
    X(float, seaLevelDensity, 0x1.2719b6p-9f) \
    X(std::uint32_t, dateDirCount, 0)      \
    X(ProcessHandle, hostProcess, nullptr) \
    X(bool, hostImageMatches, false)

// constinit accepts only constant initial values, so every scalar is set before any code of the
// module runs.
#define TAMRIX_DEFINE(type, name, init) constinit type name = init;
#define TAMRIX_RESTORE(type, name, init) name = init;

extern "C" {
TAMRIX_EXPORTED_SCALARS(TAMRIX_DEFINE)
constinit char info_display[kInfoDisplaySize] = {};
}

TAMRIX_INTERNAL_SCALARS(TAMRIX_DEFINE)
constinit char dateDirs[kDateDirCapacity][kDateDirEntrySize] = {};

// Returns to the load values, not to the settings' defaults: rotary_constant becomes 55, while
// start-up takes 60 for a missing key.
void restoreLoadState() {
    TAMRIX_EXPORTED_SCALARS(TAMRIX_RESTORE)
    TAMRIX_INTERNAL_SCALARS(TAMRIX_RESTORE)
    std::memset(info_display, 0, sizeof info_display);
    // dateDirCount is back at 0 through the list above, so count and table are emptied together.
    std::memset(dateDirs, 0, sizeof dateDirs);
    forgetDensityRatio();  // remembered for the sea level just replaced
    forgetReload();
}
