#include "module_run.h"

#include "core/startup.h"
#include "core/state.h"
#include "engine/atmosphere.h"
#include "host/addresses.h"
#include "host/memory.h"
#include "standin/fake_host.h"
#include "standin/recorder.h"

namespace {
constexpr HostAddr kRearmTimeSite = 0x507AD2;
}  // namespace

StartUp startModule(const std::string& settingsPath) {
    resetFakeHost();
    clearPlatformEvents();
    setStandinMainImage(fittingMainImage());
    restoreLoadState();
    setStandinSettingsFile(settingsPath.c_str());
    initializePlugin();
    readLogSetting();
    readReloadSetting();
    setStandinSettingsFile(nullptr);

    StartUp result;
    for (const PlatformEvent& event : platformEvents()) {
        if (event.kind == PlatformEvent::Step) {
            result.installed.push_back(event.name);
        } else if (event.kind == PlatformEvent::ProfileRead) {
            const std::size_t dot = event.name.find('.');
            result.reads.push_back(
                SettingRead{event.name.substr(0, dot), event.name.substr(dot + 1), event.value, event.fromFile});
        }
    }
    ModuleFigures& f = result.figures;
    f.engineType = engine_type;
    f.rotaryConstant = rotary_constant;
    f.stationaryConstant = stationary_constant;
    f.seaLevelTemperature = seaLevelTemperature;
    f.seaLevelPressure = seaLevelPressure;
    f.seaLevelDensity = airDensity(seaLevelTemperature, seaLevelPressure);
    f.damageChance = damageChance;
    f.windVelocity = windVelocity;
    f.windAngle = windAngle;
    f.windFpsSin = windFpsSin;
    f.windFpsCos = windFpsCos;
    f.rearmTimeSet = false;
    f.rearmTime = 0.0f;
    for (const std::string& step : result.installed) {
        if (step == "installRearmTimePatch") f.rearmTimeSet = true;
    }
    // The rearm-time group stores its float as the operand of mov [esi+68h], imm32.
    if (f.rearmTimeSet) f.rearmTime = hostRead<float>(kRearmTimeSite + 3);
    f.defaultCampaignDay = hostRead<std::int32_t>(kHostDefaultCampaignDay);
    return result;
}

const SettingRead* findRead(const StartUp& startUp, const std::string& section, const std::string& key) {
    for (const SettingRead& read : startUp.reads) {
        if (read.section == section && read.key == key) return &read;
    }
    return nullptr;
}
