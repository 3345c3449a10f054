/*
 * Turns a settings file's 32-bit values into the numbers the module works with. deriveSettings
 * fills the derived fields from set.values through the small conversions before it, so it must run
 * again after a value changes. The comparisons at the end tell whether a change matters.
 */
#include "core/settings_set.h"

#include <cmath>
#include <cstring>

#include "engine/atmosphere.h"

void windComponents(std::int32_t velocityKnots, std::int32_t angleDegrees, float& fpsSin, float& fpsCos) {
    fpsCos = 0.0f;
    fpsSin = 0.0f;
    if (velocityKnots <= 0) return;
    const double angle = 2.0 * 3.1415926535 * angleDegrees / 360.0;
    // Knots become feet per second: 10 knots at 90 degrees give fpsSin about 16.88 and fpsCos
    // about 0.
    fpsSin = static_cast<float>(std::sin(angle) * velocityKnots * 6076.0 / 3600.0);
    fpsCos = static_cast<float>(std::cos(angle) * velocityKnots * 6076.0 / 3600.0);
}

std::int32_t chancesTaken(std::int32_t read) { return read < 1 ? 1 : read > 100 ? 100 : read; }

float seaLevelTemperatureTaken(std::uint32_t read) {
    const float temperature = static_cast<float>(static_cast<std::int32_t>(read));
    return seaLevelTemperatureUsable(temperature) ? temperature : 15.0f;
}

// Zero counts as 760 mmHg, about 101325 Pa.
float seaLevelPressureTaken(std::uint32_t read) {
    return static_cast<float>((read != 0 ? read : 760u) * static_cast<double>(133.322f));
}

std::uint32_t logTaken(std::uint32_t read) { return read <= 2 ? read : 1; }

void deriveSettings(SettingsSet& set) {
    const auto value = [&](SettingIndex i) { return set.values[i]; };
    windComponents(static_cast<std::int32_t>(value(kVelocitySetting)), static_cast<std::int32_t>(value(kAngleSetting)),
                   set.windFpsSin, set.windFpsCos);
    set.chancesRead = value(kDamageSetting) != 0;
    set.chances = set.chancesRead ? chancesTaken(static_cast<std::int32_t>(value(kChancesSetting))) : 0;
    // Cleared so that two sets with Damage=0 compare equal whatever Chances the file holds.
    if (!set.chancesRead) set.values[kChancesSetting] = 0;
    set.damageChance = set.chances / 100.0;
    set.seaLevelTemperature = seaLevelTemperatureTaken(value(kTemperatureSetting));
    set.seaLevelPressure = seaLevelPressureTaken(value(kPressureSetting));
    // Needs the two taken values just stored, so it comes after them.
    set.seaLevelDensity = static_cast<float>(airDensity(set.seaLevelTemperature, set.seaLevelPressure));
    set.log = logTaken(value(kLogSetting));
}

bool changesInstall(SettingIndex setting, std::uint32_t before, std::uint32_t after) {
    switch (setting) {
        case kRearmTimeSetting: return before != after;
        case kLogSetting: return logTaken(before) != logTaken(after);
        // Only zero against nonzero counts: 1 to 2 changes nothing, 0 to 1 does.
        default: return (before != 0) != (after != 0);
    }
}

bool sameSettings(const SettingsSet& a, const SettingsSet& b) {
    return std::memcmp(a.values, b.values, sizeof a.values) == 0 && a.chancesRead == b.chancesRead;
}
