// What the tool makes of a settings file, for check, fly and status: a
// warning for every value the module clamps, ignores or reads in a way a
// user may not expect.
#include "settings_warnings.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/reload.h"
#include "engine/atmosphere.h"
#include "system/files.h"
#include "system/virtual_store.h"
#include "system/shell_words.h"
#include "module_run.h"
#include "settings_catalog.h"
#include "settings_text.h"
#include "standin/profile_reader.h"
#include "system/utf8_paths.h"
#include "system/windows_names.h"

// Binary mode keeps the bytes exactly as stored, so line ends and byte-order marks reach the text
// checks unchanged. A file that does not open returns false and leaves the caller's string
// untouched.
bool readSettingsBytes(const std::string& path, std::string& bytes) {
    std::ifstream in(pathOf(path), std::ios::binary);
    if (!in) return false;
    std::stringstream all;
    // Copying an empty file sets the fail state on the string stream, not on the input, so an
    // empty file still returns true, with empty bytes.
    all << in.rdbuf();
    bytes = all.str();
    return !in.bad();
}

namespace {

// Compares what start-up read (the raw 32-bit value) with the figures it derived from it; a clamp
// or a fallback shows as a difference between the two. The second run supplies the figures that a
// fallback lands on. Warnings are appended in the order of the checks below.
void valueWarnings(const StartUp& run, const StartUp& defaults, std::vector<std::string>& warnings) {
    const auto readOf = [&](const char* section, const char* key) { return findRead(run, section, key); };
    // A setting that start-up skipped, or that took its default, counts as not from the file.
    const auto fromFile = [&](const char* section, const char* key) {
        const SettingRead* r = readOf(section, key);
        return r != nullptr && r->fromFile;
    };
    // A setting that was not read gives 0, the same as a 0 that was read, so callers must be
    // content with that.
    const auto signedValue = [&](const char* section, const char* key) {
        const SettingRead* r = readOf(section, key);
        return r ? static_cast<std::int32_t>(r->value) : 0;
    };
    const ModuleFigures& f = run.figures;
    // One buffer serves all the messages: push_back copies it into a string before the next use.
    // snprintf cuts a text at 255 characters, so a longer message needs a larger buffer.
    char text[256];

    // There is no read of Chances while Damage is 0, so this check is then skipped. The figure is
    // a fraction, hence the factor of 100 to show it on the setting's own scale.
    if (const SettingRead* r = readOf("Engine", "Chances")) {
        const std::int32_t chances = static_cast<std::int32_t>(r->value);
        if (chances < 1 || chances > 100) {
            std::snprintf(text, sizeof text, "Engine Chances = %" PRId32 " is outside 1..100: the module takes %.0f%s",
                          chances, f.damageChance * 100.0,
                          chances < 1 ? ", so wear stays on (Damage = 0 turns it off)" : "");
            warnings.push_back(text);
        }
    }
    // A tuned constant that the chosen engine type never uses (the defaults may stand in any file).
    struct EngineConstant {
        const char* key;
        // Both ends of the type range are included. The default repeats the one in kSettings and
        // has to change with it, or an untouched value would draw a warning.
        std::uint32_t defaultValue, firstType, lastType;
        const char* types;
    };
    for (const EngineConstant& c : {EngineConstant{"A", 60, 1, 3, "rotary types 1-3"},
                                    EngineConstant{"B", 25, 4, 5, "stationary types 4 and 5"}}) {
        // A = 70 with type 4 is reported, since 4 lies outside 1..3; with type 2 it is not. Type 0
        // uses neither constant, so a changed A and a changed B are both reported.
        const SettingRead* r = readOf("Engine", c.key);
        if (r == nullptr || !r->fromFile || r->value == c.defaultValue ||
            (f.engineType >= c.firstType && f.engineType <= c.lastType))
            continue;
        std::snprintf(text, sizeof text,
                      "Engine %s = %" PRIu32 " does nothing with engine type %" PRIu32 ": it is the output loss of the %s",
                      c.key, r->value, f.engineType, c.types);
        warnings.push_back(text);
    }
    // The type is unsigned, so Type = -1 arrives as 4294967295 and lands here too, with the
    // bracketed explanation added.
    if (f.engineType > 5) {
        std::snprintf(text, sizeof text,
                      "Engine Type = %" PRIu32 " is above 5: no engine model runs, the engine output is left as "
                      "the host sets it%s",
                      f.engineType, f.engineType >= 0x80000000u ? " (a negative value is read as a huge unsigned one)" : "");
        warnings.push_back(text);
    }
    // The top bit marks a value that is negative when seen as signed: -1 is read as 4294967295.
    // The message shows both readings.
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
    // The unsigned comparison catches negative values as well: -1 is 4294967295, which is above 2,
    // and the message prints it as -1 again.
    if (const SettingRead* r = readOf("System", "Log"); r && r->value > 2) {
        std::snprintf(text, sizeof text,
                      "System Log = %" PRId32 " is not 0, 1 or 2: the module takes 1 (the start-up report in "
                      "Tamrix.log, no request lines)",
                      static_cast<std::int32_t>(r->value));
        warnings.push_back(text);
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
    // A fallback is recognised by its result: the figure equals the default one although the value
    // read does not. With -300 the figure is 15 and the value differs, so it warns; 20 gives a
    // figure of its own, and 15 matches on both sides, so neither does.
    if (fromFile("Engine", "Temperature") && f.seaLevelTemperature == defaults.figures.seaLevelTemperature &&
        signedValue("Engine", "Temperature") != static_cast<std::int32_t>(defaults.figures.seaLevelTemperature)) {
        std::snprintf(text, sizeof text,
                      "Engine Temperature = %" PRId32
                      " leaves no positive absolute temperature aloft: the module falls back to %.0f deg C",
                      signedValue("Engine", "Temperature"), static_cast<double>(f.seaLevelTemperature));
        warnings.push_back(text);
    }
    // The pressure falls linearly with altitude; the module's air must hold up to 35000 ft at least.
    if (const SettingRead* r = readOf("Engine", "Pressure");
        r && r->value != 0 && r->value < 0x80000000u && pressureAtAltitude(f.seaLevelPressure, 35000.0) <= 0.0) {
        // As the fall is linear, the loss over the first foot is the slope everywhere, and
        // sea-level pressure divided by it gives the altitude of zero pressure. At a loss of 2 Pa
        // per foot, for instance, 60000 Pa would reach 0 at 30000 ft.
        const double perFoot = pressureAtAltitude(f.seaLevelPressure, 0.0) - pressureAtAltitude(f.seaLevelPressure, 1.0);
        std::snprintf(text, sizeof text,
                      "Engine Pressure = %" PRIu32
                      " mmHg leaves no positive pressure by 35000 ft: it falls to 0 at %.0f ft, and above that the "
                      "engine model and the info line work with a negative pressure (sea level is about 760 mmHg)",
                      r->value, static_cast<double>(f.seaLevelPressure) / perFoot);
        warnings.push_back(text);
    }
    // Same test as for the temperature: a value other than 760 that still ends in the default
    // figure was replaced.
    if (const SettingRead* r = readOf("Engine", "Pressure");
        r && r->fromFile && r->value != 760 && f.seaLevelPressure == defaults.figures.seaLevelPressure) {
        std::snprintf(text, sizeof text,
                      "Engine Pressure = %" PRIu32 " gives no sea-level density: the module falls back to 760 mmHg",
                      r->value);
        warnings.push_back(text);
    }
}

// What each start-up step changes in the game, in the player's words (the
// setting that asks for it in brackets).
}  // namespace

// The keys must match the step names that start-up reports. A name without an entry is returned as
// it is, so a new step still shows up, only untranslated.
std::string stepMeaning(const std::string& step) {
    static const std::map<std::string, const char*> meanings = {
        {"installAircraftHook", "the levers reset when your aircraft is created"},
        {"installInfoLinePatch", "the cockpit info line (Info)"},
        {"installUnjamHook", "gun jams clear by chance (Unjam)"},
        {"installRearmTimePatch", "your rearm time (TamrixDT)"},
        {"installRearmPatch", "rearm timers run only while the host's mode flag is set (Tamrix)"},
        {"installMotionHook", "gravity, wind drift, engine model and wear at every motion step"},
        {"installMixtureKeyHooks", "the mixture keys"},
        {"installThrottleHook", "the throttle axis sets the air lever and the throttle"},
        {"installLandingPatch", "landing behaviour (NoLandFM)"},
        {"installFileRouting", "campaign-dated files from date\\YYMMDD (DateDir)"},
        {"installCampaignStartPatches", "campaign start values (DateDir)"},
        {"setDefaultCampaignDay", "the default campaign day, 1 July 1918 (DateDir)"},
        {"installExtraSquadronPatches", "extra squadrons (ExtraSQs)"},
        {"installFrontGunPatches", "front guns (FrontGuns)"},
        {"installMaxPowerKey", "the max-power key"},
    };
    const auto it = meanings.find(step);
    return it == meanings.end() ? step : it->second;
}

// The bytes and the run must belong to the same file, because the text check pairs each line with
// the value that the run read for it. Text warnings come first, then value warnings, then the
// size.
std::vector<std::string> warningsFor(const std::string& bytes, const StartUp& run) {
    const StartUp defaults = startModule("");
    std::vector<std::string> warnings;
    lintSettingsText(bytes, run, warnings);
    valueWarnings(run, defaults, warnings);
    // Given whether or not Reload is on. The sizes are in whole KB, rounded down.
    if (bytes.size() > kSettingsFileMost)
        warnings.push_back("the file is " + std::to_string(bytes.size() / 1024) +
                           " KB, far more than a settings file holds: with [System] Reload=1 the game does not read "
                           "it again while it runs (it reads a file of up to " +
                           std::to_string(kSettingsFileMost / 1024) + " KB again); start-up reads it whole");
    return warnings;
}

// Returns an empty string when nothing is wrong. The folder test comes first so that a folder gets
// its own message instead of a failed read.
std::string settingsFileProblem(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(pathOf(path), error)) return path + " is a folder, not a settings file";
    std::string bytes;
    if (!readSettingsBytes(path, bytes)) return settingsFileMissing(path) ? "there is no " + path : "cannot read " + path;
    const std::u16string text = decodeProfileText(bytes);
    // The decoded text is searched, not the bytes: UTF-16 with its mark is full of zero bytes but
    // decodes without NULs. A hit also means the file is not empty, so bytes[0] below exists.
    if (text.find(u'\0') == std::u16string::npos) return "";
    // Text of two bytes a character, one of them 0, and no byte-order mark.
    std::size_t zeros = 0;
    // The first byte tells which half of each pair should be zero: even positions if it is zero
    // itself, odd ones otherwise. "A", 0, "=", 0 has 2 zeros at odd positions, and 2 * 2 + 1 = 5
    // reaches the length of 4. The added 1 allows for an odd byte at the end.
    for (std::size_t i = 0; i < bytes.size(); ++i) zeros += bytes[i] == '\0' && (i % 2 == (bytes[0] == '\0' ? 0u : 1u));
    if (bytes.size() >= 4 && zeros * 2 + 1 >= bytes.size())
        return path + " is UTF-16 without a byte-order mark: the module reads none of its settings from it (save it "
                      "with a byte-order mark, or as plain text)";
    return path + " is not a text file (it holds NUL bytes): the module would read next to nothing from it; save it "
                  "as plain text (the sample Tamrix.ini that came with tamrix is one), or move it away: without "
                  "it every setting takes its default";
}

// A path that cannot be examined sets the error and is not called missing, so settingsFileProblem
// then says "cannot read" rather than "there is no".
bool settingsFileMissing(const std::string& path) {
    std::error_code error;
    return !std::filesystem::exists(pathOf(path), error) && !error;
}

// A failed read is not reported here: the bytes stay empty and the text check has no lines to go
// through. settingsFileProblem is what puts such a failure into words.
std::vector<std::string> settingsWarnings(const std::string& path) {
    std::string bytes;
    readSettingsBytes(path, bytes);
    return warningsFor(bytes, startModule(path));
}
