// The module's process-wide state. Exported variables carry their export
// names; everything here is constant-initialised to its value at load.
#pragma once

#include <cstdint>

using ProcessHandle = void*;

constexpr std::uint32_t kInfoDisplaySize = 1024;
constexpr std::uint32_t kDateDirCapacity = 1024;
constexpr std::uint32_t kDateDirEntrySize = 260;

extern "C" {
// Exported.
extern std::uint32_t engine_type;
extern std::uint32_t rotary_constant;
extern std::uint32_t stationary_constant;
extern float seaLevelTemperature;  // degrees Celsius
extern float seaLevelPressure;     // pascal
extern float fuel_mix;             // 0..10
extern float air_mix;              // 0..10, 11 at max power
extern float THR;                  // percent, 110 at max power
extern std::int32_t maxPowerOn;
extern float player_altitude;      // feet
extern char info_display[kInfoDisplaySize];
}

// Internal.
extern double mixtureDiff;
extern float idealMixture;
extern float mixtureOffset;
extern std::int32_t newAircraftFlag;
extern double damageChance;
extern std::int32_t lastDamageCheckMs;
extern std::int32_t maxPowerTicks;
extern double maxPowerBaseline;
extern bool maxPowerBaselineComputed;
extern std::int32_t lastUnjamCheckMs;
extern std::uint8_t unjamPending;
extern std::int32_t windVelocity;  // knots
extern std::int32_t windAngle;     // degrees
extern float windFpsSin;           // ft/s added to bodyX
extern float windFpsCos;           // ft/s added to bodyY
// The density of seaLevelTemperature and seaLevelPressure (at load, of their
// values at load), slugs per cubic foot, rounded to a float; set with them by
// setSeaLevel() (engine/atmosphere.h).
extern float seaLevelDensity;
extern std::uint32_t dateDirCount;
extern char dateDirs[kDateDirCapacity][kDateDirEntrySize];
extern ProcessHandle hostProcess;
// Whether the process's main module is the host image the patches fit; set
// by start-up, and nothing is written into host memory while it is false.
extern bool hostImageMatches;

// Puts every variable back to its value at load (for tests and tools that
// start the module more than once in one process).
void restoreLoadState();
