#include "core/startup.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "core/random.h"
#include "core/state.h"
#include "dated/calendar.h"
#include "engine/atmosphere.h"
#include "host/image_check.h"
#include "host/patch_groups.h"
#include "platform/platform.h"

namespace {

std::uint32_t readSetting(const char* section, const char* key, std::int32_t defaultValue) {
    return platformProfileInt(section, key, defaultValue, kSettingsFile);
}

bool settingOn(const char* section, const char* key) { return readSetting(section, key, 1) != 0; }

// Runs one step of start-up, marking it by name for the tests of the order.
#define TAMRIX_STEP(step, ...)          \
    do {                                \
        platformTraceStep(#step);       \
        step(__VA_ARGS__);              \
    } while (0)

void deriveWind() {
    windFpsCos = 0.0f;
    windFpsSin = 0.0f;
    if (windVelocity <= 0) return;
    const double angle = 2.0 * 3.1415926535 * windAngle / 360.0;
    windFpsSin = static_cast<float>(std::sin(angle) * windVelocity * 6076.0 / 3600.0);
    windFpsCos = static_cast<float>(std::cos(angle) * windVelocity * 6076.0 / 3600.0);
}

double chanceFromSettings() {
    if (!settingOn("Engine", "Damage")) return 0.0;
    std::int32_t chances = static_cast<std::int32_t>(readSetting("Engine", "Chances", 20));
    if (chances < 1) chances = 1;
    if (chances > 100) chances = 100;
    return chances / 100.0;
}

}  // namespace

void initializePlugin() {
    seedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    fuel_mix = 0.0f;
    hostProcess = platformCurrentProcess();
    hostImageMatches = mainImageIsHost();

    TAMRIX_STEP(installAircraftHook);
    if (settingOn("System", "Info")) TAMRIX_STEP(installInfoLinePatch);
    if (settingOn("Gun", "Unjam")) TAMRIX_STEP(installUnjamHook);
    const std::uint32_t rearmSeconds = readSetting("Gun", "TamrixDT", 10);
    if (rearmSeconds != 10) TAMRIX_STEP(installRearmTimePatch, static_cast<float>(rearmSeconds));
    if (settingOn("Gun", "Tamrix")) TAMRIX_STEP(installRearmPatch);

    windVelocity = static_cast<std::int32_t>(readSetting("Wind", "Velocity", 0));
    windAngle = static_cast<std::int32_t>(readSetting("Wind", "Angle", 0));
    deriveWind();
    TAMRIX_STEP(installMotionHook);

    engine_type = readSetting("Engine", "Type", 0);
    TAMRIX_STEP(installMixtureKeyHooks);
    TAMRIX_STEP(installThrottleHook);
    rotary_constant = readSetting("Engine", "A", 60);
    stationary_constant = readSetting("Engine", "B", 25);

    if (settingOn("System", "NoLandFM")) TAMRIX_STEP(installLandingPatch);
    if (settingOn("System", "DateDir")) {
        TAMRIX_STEP(installFileRouting);
        TAMRIX_STEP(installCampaignStartPatches);
        if (hostImageMatches) TAMRIX_STEP(setDefaultCampaignDay, dayNumberFromDate(7, 1, 1918));
    }
    if (settingOn("System", "ExtraSQs")) TAMRIX_STEP(installExtraSquadronPatches);
    if (settingOn("System", "FrontGuns")) TAMRIX_STEP(installFrontGunPatches);

    damageChance = chanceFromSettings();

    // A sea level that leaves the model without a positive density or
    // absolute temperature would put non-finite numbers into the host's
    // engine output; such a setting takes its default.
    const float temperature = static_cast<float>(static_cast<std::int32_t>(readSetting("Engine", "Temperature", 15)));
    const std::uint32_t pressureMmHg = readSetting("Engine", "Pressure", 760);
    setSeaLevel(seaLevelTemperatureUsable(temperature) ? temperature : 15.0f,
                static_cast<float>((pressureMmHg != 0 ? pressureMmHg : 760u) * static_cast<double>(133.322f)));

    TAMRIX_STEP(installMaxPowerKey);
}
