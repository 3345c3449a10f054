// The module's own start-up run on the fake host address space, with the
// settings of a file the user names (an empty name: no file), and what it
// read and installed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SettingRead {
    std::string section, key;
    std::uint32_t value;  // as the module's reader gave it
    bool fromFile;        // else the default
};

// What start-up left in the module's state and the host's memory.
struct ModuleFigures {
    std::uint32_t engineType, rotaryConstant, stationaryConstant;
    float seaLevelTemperature;  // degrees Celsius
    float seaLevelPressure;     // pascal
    double seaLevelDensity;     // slugs per cubic foot
    double damageChance;
    std::int32_t windVelocity, windAngle;
    float windFpsSin, windFpsCos;  // ft/s along bodyX and bodyY
    bool rearmTimeSet;
    float rearmTime;               // seconds, as written into the host's code
    std::int32_t defaultCampaignDay;
};

struct StartUp {
    std::vector<SettingRead> reads;       // in the module's order
    std::vector<std::string> installed;   // the start-up steps run, in order
    ModuleFigures figures;
};

// A fresh fake host, the module's variables at their load values, then
// initializePlugin() with every settings read going to settingsPath (a
// missing file gives every default, as for the module).
StartUp startModule(const std::string& settingsPath);

// The read of section/key in this start-up, or null when start-up did not read it.
const SettingRead* findRead(const StartUp& startUp, const std::string& section, const std::string& key);
