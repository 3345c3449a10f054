// Every setting of Tamrix.ini as the module takes it, with the values that
// follow from it. Start-up reads them one by one between its install steps
// (core/startup.cpp); a reload while the game runs (core/reload.h) reads
// them all again into a set of its own. Both go through the conversions and
// clamps here, so that a value means the same whenever it is read.
#pragma once

#include <cstdint>

// When a changed value takes effect while the game runs with [System]
// Reload=1: at the next motion step; at the next creation of the player's
// aircraft (a new engine model mid-flight would jump the engine's state);
// or only at the next start of the game (it decides what is patched, or the
// patched bytes cannot be changed in one write the host never reads torn).
enum class WhenChanged : std::uint8_t { NextStep, NextAircraft, Restart };

struct SettingKey {
    const char* section;
    const char* key;
    std::int32_t defaultValue;
    bool isSigned;
    WhenChanged whenChanged;
};

// In the order start-up reads them.
enum SettingIndex : std::uint32_t {
    kInfoSetting,
    kUnjamSetting,
    kRearmTimeSetting,
    kRearmSetting,
    kVelocitySetting,
    kAngleSetting,
    kTypeSetting,
    kRotarySetting,
    kStationarySetting,
    kLandingSetting,
    kDateDirSetting,
    kExtraSquadronsSetting,
    kFrontGunsSetting,
    kDamageSetting,
    kChancesSetting,
    kTemperatureSetting,
    kPressureSetting,
    kLogSetting,
    kReloadSetting,
    kSettingCount
};

inline constexpr SettingKey kSettingKeys[kSettingCount] = {
    {"System", "Info", 1, true, WhenChanged::Restart},
    {"Gun", "Unjam", 1, true, WhenChanged::Restart},
    // An immediate inside an instruction, at an address no 4-byte store fits.
    {"Gun", "TamrixDT", 10, false, WhenChanged::Restart},
    {"Gun", "Tamrix", 1, true, WhenChanged::Restart},
    {"Wind", "Velocity", 0, true, WhenChanged::NextStep},
    {"Wind", "Angle", 0, true, WhenChanged::NextStep},
    {"Engine", "Type", 0, false, WhenChanged::NextAircraft},
    {"Engine", "A", 60, false, WhenChanged::NextStep},
    {"Engine", "B", 25, false, WhenChanged::NextStep},
    {"System", "NoLandFM", 1, true, WhenChanged::Restart},
    {"System", "DateDir", 1, true, WhenChanged::Restart},
    {"System", "ExtraSQs", 1, true, WhenChanged::Restart},
    {"System", "FrontGuns", 1, true, WhenChanged::Restart},
    {"Engine", "Damage", 1, true, WhenChanged::NextStep},
    {"Engine", "Chances", 20, true, WhenChanged::NextStep},
    {"Engine", "Temperature", 15, true, WhenChanged::NextStep},
    {"Engine", "Pressure", 760, false, WhenChanged::NextStep},
    {"System", "Log", 1, true, WhenChanged::Restart},
    {"System", "Reload", 0, true, WhenChanged::Restart},
};

struct SettingsSet {
    std::uint32_t values[kSettingCount];  // as read
    bool chancesRead;                     // false with Damage 0: Chances is then not read
    // What the module takes.
    float windFpsSin, windFpsCos;         // ft/s
    std::int32_t chances;                 // Chances clamped, 0 with Damage 0
    double damageChance;
    float seaLevelTemperature;            // degrees Celsius
    float seaLevelPressure;               // pascal
    float seaLevelDensity;                // slugs per cubic foot
    std::uint32_t log;                    // 0, 1 or 2
};

// The wind's components: both 0 unless the velocity is above 0.
void windComponents(std::int32_t velocityKnots, std::int32_t angleDegrees, float& fpsSin, float& fpsCos);

// Chances as taken: 1..100.
std::int32_t chancesTaken(std::int32_t read);

// The sea level as taken: a temperature that leaves no absolute temperature
// aloft, or a pressure of 0 (no density), takes its default.
float seaLevelTemperatureTaken(std::uint32_t read);
float seaLevelPressureTaken(std::uint32_t read);

// [System] Log as taken: any value above 2 as 1.
std::uint32_t logTaken(std::uint32_t read);

// Fills what the module takes from the values read.
void deriveSettings(SettingsSet& set);

// Whether a change of the setting from one value to the other changes what
// start-up would install (for the settings that need a restart).
bool changesInstall(SettingIndex setting, std::uint32_t before, std::uint32_t after);

// Whether two sets read alike.
bool sameSettings(const SettingsSet& a, const SettingsSet& b);
