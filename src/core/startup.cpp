/*
 * Reads the settings one by one and runs the install steps between the reads, storing the wind and
 * the engine type before the hooks that follow them. Each read and each step leaves a note, and
 * the report at the end is composed from those notes. startPlugin is the outer sequence:
 * initializePlugin, then Log and Reload, then the reload's preparation, then the report.
 */
#include "core/startup.h"

#include <cstdint>
#include <ctime>

#include "core/random.h"
#include "core/reload.h"
#include "core/settings_set.h"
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
    // A negative setting arrives as a large unsigned value, -5 as 4294967291, and callers that
    // need the sign cast it back. isSigned affects only the note.
    const std::uint32_t value = platformProfileInt(section, key, defaultValue, kSettingsFile);
    noteSettingRead(section, key, defaultValue, isSigned, value);
    return value;
}

// A missing key reads as 1, so a feature is on unless the file turns it off; 2 or -1 also count as
// on.
bool settingOn(const char* section, const char* key) { return readSetting(section, key, 1, true) != 0; }

// Runs one step of start-up, marking it by name for the tests of the order
// and for the report.
#define TAMRIX_STEP(step, ...)          \
    do {                                \
        platformTraceStep(#step);       \
        noteStepBegun(#step);           \
        step(__VA_ARGS__);              \
    } while (0)

// Damage 0 returns before Chances is read, so Chances then has no note. Otherwise 20 gives 0.2,
// and 250 is clamped to 100 and gives 1.0.
double chanceFromSettings() {
    if (!settingOn("Engine", "Damage")) return 0.0;
    const std::int32_t read = static_cast<std::int32_t>(readSetting("Engine", "Chances", 20, true));
    const std::int32_t chances = chancesTaken(read);
    // The reason is empty rather than null, because the report takes a null reason to mean that
    // nothing was replaced.
    if (chances != read) noteSettingReplaced("Engine", "Chances", static_cast<std::uint32_t>(chances), "");
    return chances / 100.0;
}

}  // namespace

void initializePlugin() {
    // Must come before the first read and step, which append to these tables.
    clearStartUpNotes();
    seedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
    fuel_mix = 0.0f;
    hostProcess = platformCurrentProcess();
    hostImageMatches = mainImageIsHost();

    TAMRIX_STEP(installAircraftHook);
    if (settingOn("System", "Info")) TAMRIX_STEP(installInfoLinePatch);
    if (settingOn("Gun", "Unjam")) TAMRIX_STEP(installUnjamHook);
    const std::uint32_t rearmSeconds = readSetting("Gun", "TamrixDT", 10);
    // At the default of 10 the step is not run at all; any other value, 0 included, is passed on
    // as a float.
    if (rearmSeconds != 10) TAMRIX_STEP(installRearmTimePatch, static_cast<float>(rearmSeconds));
    if (settingOn("Gun", "Tamrix")) TAMRIX_STEP(installRearmPatch);

    windVelocity = static_cast<std::int32_t>(readSetting("Wind", "Velocity", 0, true));
    windAngle = static_cast<std::int32_t>(readSetting("Wind", "Angle", 0, true));
    windComponents(windVelocity, windAngle, windFpsSin, windFpsCos);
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
    const std::uint32_t temperature = readSetting("Engine", "Temperature", 15, true);
    const float temperatureTaken = seaLevelTemperatureTaken(temperature);
    // Compared as signed degrees: -300 is cast back from its unsigned form, differs from the 15
    // taken, and is noted as replaced.
    if (temperatureTaken != static_cast<float>(static_cast<std::int32_t>(temperature)))
        noteSettingReplaced("Engine", "Temperature", 15, "gives no absolute temperature aloft");
    const std::uint32_t pressureMmHg = readSetting("Engine", "Pressure", 760);
    if (pressureMmHg == 0) noteSettingReplaced("Engine", "Pressure", 760, "gives no density");
    setSeaLevel(temperatureTaken, seaLevelPressureTaken(pressureMmHg));

    TAMRIX_STEP(installMaxPowerKey);
}

std::uint32_t readLogSetting() {
    const std::uint32_t log = readSetting("System", "Log", 1, true);
    // Log=7 is noted as taken as 1, and so is -1, which as an unsigned value is far above 2.
    if (log != logTaken(log)) noteSettingReplaced("System", "Log", logTaken(log), "");
    return logTaken(log);
}

bool readReloadSetting() { return readSetting("System", "Reload", 0, true) != 0; }

void startPlugin() {
    const std::uint32_t began = platformMilliseconds();
    initializePlugin();
    const std::uint32_t log = readLogSetting();
    // Prepared even with Log 0, and before the report, which asks reloadWanted() when it decides
    // whether to close the log.
    if (readReloadSetting()) prepareReload(log);
    if (log != 0) reportStartUp(log, platformMilliseconds() - began);
}
