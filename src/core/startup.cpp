#include "core/startup.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "core/random.h"
#include "core/startup_notes.h"
#include "core/startup_report.h"
#include "core/state.h"
#include "dated/calendar.h"
#include "engine/atmosphere.h"
#include "host/image_check.h"
#include "host/patch_groups.h"
#include "platform/platform.h"
#include "platform/report.h"

namespace {

// Each read is noted for the report, shown signed or unsigned as it is taken.
std::uint32_t readSetting(const char* section, const char* key, std::int32_t defaultValue, bool isSigned = false) {
    const std::uint32_t value = platformProfileInt(section, key, defaultValue, kSettingsFile);
    noteSettingRead(section, key, defaultValue, isSigned, value);
    return value;
}

bool settingOn(const char* section, const char* key) { return readSetting(section, key, 1, true) != 0; }

// Runs one step of start-up, marking it by name for the tests of the order
// and for the report.
#define TAMRIX_STEP(step, ...)          \
    do {                                \
        platformTraceStep(#step);       \
        noteStepBegun(#step);           \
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
    const std::int32_t read = static_cast<std::int32_t>(readSetting("Engine", "Chances", 20, true));
    const std::int32_t chances = read < 1 ? 1 : read > 100 ? 100 : read;
    if (chances != read) noteSettingReplaced("Engine", "Chances", static_cast<std::uint32_t>(chances), "");
    return chances / 100.0;
}

}  // namespace

void initializePlugin() {
    clearStartUpNotes();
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

    windVelocity = static_cast<std::int32_t>(readSetting("Wind", "Velocity", 0, true));
    windAngle = static_cast<std::int32_t>(readSetting("Wind", "Angle", 0, true));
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
        if (hostImageMatches) TAMRIX_STEP(setDefaultCampaignDay,
                                              dayNumberFromDate(kDefaultCampaignDate.month, kDefaultCampaignDate.day,
                                                                kDefaultCampaignDate.year));
    }
    if (settingOn("System", "ExtraSQs")) TAMRIX_STEP(installExtraSquadronPatches);
    if (settingOn("System", "FrontGuns")) TAMRIX_STEP(installFrontGunPatches);

    damageChance = chanceFromSettings();

    // A sea level that leaves the model without a positive density or
    // absolute temperature would put non-finite numbers into the host's
    // engine output; such a setting takes its default.
    const float temperature =
        static_cast<float>(static_cast<std::int32_t>(readSetting("Engine", "Temperature", 15, true)));
    const bool temperatureUsable = seaLevelTemperatureUsable(temperature);
    if (!temperatureUsable) noteSettingReplaced("Engine", "Temperature", 15, "gives no absolute temperature aloft");
    const std::uint32_t pressureMmHg = readSetting("Engine", "Pressure", 760);
    if (pressureMmHg == 0) noteSettingReplaced("Engine", "Pressure", 760, "gives no density");
    setSeaLevel(temperatureUsable ? temperature : 15.0f,
                static_cast<float>((pressureMmHg != 0 ? pressureMmHg : 760u) * static_cast<double>(133.322f)));

    TAMRIX_STEP(installMaxPowerKey);
}

std::uint32_t readLogSetting() {
    const std::uint32_t log = readSetting("System", "Log", 1, true);
    if (log <= 2) return log;
    noteSettingReplaced("System", "Log", 1, "");
    return 1;
}

void startPlugin() {
    const std::uint32_t began = platformMilliseconds();
    initializePlugin();
    const std::uint32_t log = readLogSetting();
    if (log != 0) reportStartUp(log, platformMilliseconds() - began);
}
