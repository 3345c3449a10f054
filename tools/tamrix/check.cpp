// tamrix check: the settings as the module reads them, what follows from
// them, and a warning for every value the module clamps, ignores or reads
// in a way a user may not expect.
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "module_run.h"
#include "settings_catalog.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// A plain decimal integer, as a user means a value.
bool plainInteger(const std::string& text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

const SettingInfo* findSetting(const std::string& section, const std::string& key) {
    for (const SettingInfo& s : kSettings) {
        if (lower(s.section) == lower(section) && lower(s.key) == lower(key)) return &s;
    }
    return nullptr;
}

bool knownSection(const std::string& section) {
    for (const SettingInfo& s : kSettings) {
        if (lower(s.section) == lower(section)) return true;
    }
    return false;
}

std::string shown(const SettingInfo& s, std::uint32_t value) {
    return s.isSigned ? std::to_string(static_cast<std::int32_t>(value)) : std::to_string(value);
}

// Warnings about the text itself: what the module's reader passes over or
// reads differently from what it looks like.
void lintText(const std::string& path, const StartUp& run, std::vector<std::string>& warnings) {
    std::ifstream in(path, std::ios::binary);
    std::string line, section;
    std::set<std::string> sectionsSeen, keysSeen;
    bool sectionCounts = false;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string text = trim(line);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (text.empty() || text[0] == ';' || text[0] == '#') continue;
        if (text[0] == '[') {
            const std::size_t close = text.find(']');
            section = trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            sectionCounts = sectionsSeen.insert(lower(section)).second;
            if (!knownSection(section)) {
                warnings.push_back(where + "unknown section [" + section + "]: the module reads nothing from it");
            } else if (!sectionCounts) {
                warnings.push_back(where + "second section [" + section +
                                   "]: only the first section of a name is read, this one is ignored");
            }
            continue;
        }
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) {
            warnings.push_back(where + "no '=' in \"" + text + "\": the line is ignored");
            continue;
        }
        const std::string key = trim(text.substr(0, eq));
        const std::string value = trim(text.substr(eq + 1));
        if (section.empty()) {
            warnings.push_back(where + key + " stands before any section: it is ignored");
            continue;
        }
        if (!knownSection(section) || !sectionCounts) continue;
        const SettingInfo* setting = findSetting(section, key);
        if (setting == nullptr) {
            warnings.push_back(where + "unknown key " + key + " in [" + section + "]: it is ignored");
            continue;
        }
        if (!keysSeen.insert(lower(section) + "." + lower(key)).second) {
            warnings.push_back(where + "second " + setting->key + " in [" + setting->section +
                               "]: the first one counts, this one is ignored");
            continue;
        }
        if (value.empty()) {
            warnings.push_back(where + setting->key + " has no value: the default " +
                               std::to_string(setting->defaultValue) + " is used");
        } else if (!plainInteger(value)) {
            const SettingRead* read = findRead(run, setting->section, setting->key);
            warnings.push_back(where + setting->key + " = \"" + value +
                               "\" is not a whole number: the module reads only the digits it starts with" +
                               (read ? ", here " + shown(*setting, read->value) : std::string()));
        }
    }
}


void valueWarnings(const StartUp& run, const StartUp& defaults, std::vector<std::string>& warnings) {
    const auto readOf = [&](const char* section, const char* key) { return findRead(run, section, key); };
    const auto fromFile = [&](const char* section, const char* key) {
        const SettingRead* r = readOf(section, key);
        return r != nullptr && r->fromFile;
    };
    const auto signedValue = [&](const char* section, const char* key) {
        const SettingRead* r = readOf(section, key);
        return r ? static_cast<std::int32_t>(r->value) : 0;
    };
    const ModuleFigures& f = run.figures;
    char text[256];

    if (const SettingRead* r = readOf("Engine", "Chances")) {
        const std::int32_t chances = static_cast<std::int32_t>(r->value);
        if (chances < 1 || chances > 100) {
            std::snprintf(text, sizeof text, "Engine Chances = %" PRId32 " is outside 1..100: the module takes %.0f",
                          chances, f.damageChance * 100.0);
            warnings.push_back(text);
        }
    }
    if (f.engineType > 5) {
        std::snprintf(text, sizeof text,
                      "Engine Type = %" PRIu32 " is above 5: no engine model runs, the engine output is left as "
                      "the host sets it%s",
                      f.engineType, f.engineType >= 0x80000000u ? " (a negative value is read as a huge unsigned one)" : "");
        warnings.push_back(text);
    }
    if (const SettingRead* r = readOf("Gun", "TamrixDT"); r && r->value >= 0x80000000u) {
        std::snprintf(text, sizeof text,
                      "Gun TamrixDT = %" PRId32 " is negative: it is read as the unsigned %" PRIu32
                      ", a rearm time of %.0f s",
                      static_cast<std::int32_t>(r->value), r->value, static_cast<double>(f.rearmTime));
        warnings.push_back(text);
    }
    if (const SettingRead* r = readOf("Engine", "Pressure"); r && r->value >= 0x80000000u) {
        std::snprintf(text, sizeof text,
                      "Engine Pressure = %" PRId32 " is negative: it is read as the unsigned %" PRIu32
                      " mmHg, a sea-level pressure of %.6g Pa",
                      static_cast<std::int32_t>(r->value), r->value, static_cast<double>(f.seaLevelPressure));
        warnings.push_back(text);
    }
    for (const char* key : {"A", "B"}) {
        if (const SettingRead* r = readOf("Engine", key); r && r->value >= 0x80000000u) {
            std::snprintf(text, sizeof text,
                          "Engine %s = %" PRId32 " is negative: it is read as the unsigned %" PRIu32
                          ": any mixture error then drops the engine to about 10%% output",
                          key, static_cast<std::int32_t>(r->value), r->value);
            warnings.push_back(text);
        }
    }
    const std::int32_t velocity = signedValue("Wind", "Velocity");
    if (velocity < 0) {
        std::snprintf(text, sizeof text,
                      "Wind Velocity = %" PRId32 " is negative: no wind blows (the info line still shows w:%" PRId32 "/%" PRId32 ")",
                      velocity, velocity, signedValue("Wind", "Angle"));
        warnings.push_back(text);
    } else if (velocity == 0 && signedValue("Wind", "Angle") != 0) {
        warnings.push_back("Wind Angle is set but Velocity is 0: no wind blows, the angle does nothing");
    }
    if (fromFile("Engine", "Temperature") && f.seaLevelTemperature == defaults.figures.seaLevelTemperature &&
        signedValue("Engine", "Temperature") != static_cast<std::int32_t>(defaults.figures.seaLevelTemperature)) {
        std::snprintf(text, sizeof text,
                      "Engine Temperature = %" PRId32
                      " leaves no positive absolute temperature aloft: the module falls back to %.0f deg C",
                      signedValue("Engine", "Temperature"), static_cast<double>(f.seaLevelTemperature));
        warnings.push_back(text);
    }
    if (const SettingRead* r = readOf("Engine", "Pressure");
        r && r->fromFile && r->value != 760 && f.seaLevelPressure == defaults.figures.seaLevelPressure) {
        std::snprintf(text, sizeof text,
                      "Engine Pressure = %" PRIu32 " gives no sea-level density: the module falls back to 760 mmHg",
                      r->value);
        warnings.push_back(text);
    }
}

// What each start-up step does for the player.
const char* stepMeaning(const std::string& step) {
    static const std::map<std::string, const char*> meanings = {
        {"installAircraftHook", "creation of the player's aircraft resets the levers"},
        {"installInfoLinePatch", "cockpit info line"},
        {"installUnjamHook", "jams clear by chance"},
        {"installRearmTimePatch", "rearm time"},
        {"installRearmPatch", "rearm timer runs only while the host's mode flag is set"},
        {"installMotionHook", "gravity, wind drift, engine model and wear every motion step"},
        {"installMixtureKeyHooks", "mixture keys"},
        {"installThrottleHook", "throttle axis"},
        {"installLandingPatch", "landing behaviour"},
        {"installFileRouting", "campaign-dated files (date\\YYMMDD)"},
        {"installCampaignStartPatches", "campaign start values"},
        {"setDefaultCampaignDay", "default campaign day"},
        {"installExtraSquadronPatches", "extra squadrons"},
        {"installFrontGunPatches", "front guns"},
        {"installMaxPowerKey", "max-power command"},
    };
    const auto it = meanings.find(step);
    return it == meanings.end() ? "" : it->second;
}

}  // namespace

int runCheck(const std::string& settingsPath) {
    {
        std::ifstream probe(settingsPath, std::ios::binary);
        if (!probe) {
            std::fprintf(stderr,
                         "tamrix check: cannot read %s; the module would run on every default "
                         "(see tamrix check --help)\n",
                         settingsPath.c_str());
            return 2;
        }
    }
    const StartUp defaults = startModule("");
    const StartUp run = startModule(settingsPath);
    std::vector<std::string> warnings;
    lintText(settingsPath, run, warnings);
    valueWarnings(run, defaults, warnings);
    if (findRead(run, "Engine", "Chances") == nullptr) {
        // Wear is off: start-up does not read Chances at all.
        std::ifstream in(settingsPath, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        const std::string text = lower(all.str());
        if (text.find("chances") != std::string::npos)
            warnings.push_back("Engine Chances is not read while Damage is 0: it does nothing");
    }

    std::printf("Settings of %s, as the module reads them:\n", settingsPath.c_str());
    std::string section;
    for (const SettingInfo& info : kSettings) {
        if (section != info.section) {
            section = info.section;
            std::printf("  [%s]\n", info.section);
        }
        const SettingRead* r = findRead(run, info.section, info.key);
        if (r == nullptr) {
            std::printf("    %-12s %11s  %-8s %-10s %s\n", info.key, "-", "not read", "", "(Damage is 0)");
            continue;
        }
        const bool isSwitch = std::string(info.range) == "0 or 1";
        std::printf("    %-12s %11s  %-8s %-10s %s%s\n", info.key, shown(info, r->value).c_str(),
                    r->fromFile ? "file" : "default", info.unit, info.effect,
                    !isSwitch ? "" : r->value != 0 ? ": on" : ": off");
    }

    const ModuleFigures& f = run.figures;
    std::printf("\nDerived figures:\n");
    std::printf("  wind                %.4f ft/s along bodyX, %.4f ft/s along bodyY\n",
                static_cast<double>(f.windFpsSin), static_cast<double>(f.windFpsCos));
    std::printf("  damage chance       %.2f (%s)\n", f.damageChance,
                f.damageChance == 0.0 ? "engine wear off" : "wear events per hour at full output, ideal mixture");
    std::printf("  sea level           %.1f deg C, %.4f Pa, density %.7f slug/ft^3\n",
                static_cast<double>(f.seaLevelTemperature), static_cast<double>(f.seaLevelPressure),
                f.seaLevelDensity);
    if (f.rearmTimeSet)
        std::printf("  rearm time          %.0f s\n", static_cast<double>(f.rearmTime));
    else
        std::printf("  rearm time          the host's own (TamrixDT 10)\n");
    std::printf("  engine model        %s\n",
                f.engineType == 0   ? "none: the throttle maps straight onto the output"
                : f.engineType <= 2 ? "rotary, no air lever"
                : f.engineType == 3 ? "rotary with air lever"
                : f.engineType <= 5 ? "stationary, mixture follows the air lever"
                                    : "none at all");

    std::printf("\nStart-up installs, in this order:\n");
    for (const std::string& step : run.installed)
        std::printf("  %-28s %s\n", step.c_str(), stepMeaning(step));

    if (warnings.empty()) {
        std::printf("\nNo warnings.\n");
        return 0;
    }
    std::printf("\n%zu warning%s:\n", warnings.size(), warnings.size() == 1 ? "" : "s");
    for (const std::string& w : warnings) std::printf("  warning: %s\n", w.c_str());
    return 1;
}
