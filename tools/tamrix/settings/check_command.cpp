// tamrix check: the settings as the module reads them, what follows from
// them, and the warnings of settings_warnings.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "core/settings_set.h"
#include "module_run.h"
#include "settings_catalog.h"
#include "settings_text.h"
#include "settings_warnings.h"
#include "system/files.h"
#include "system/shell_words.h"
#include "system/utf8_paths.h"
#include "system/virtual_store.h"
#include "system/windows_names.h"

namespace {

// Which of the file's settings a save while the game runs takes, and when.
void reloadLines(const StartUp& run) {
    // A setting that was not read counts as off.
    const SettingRead* reload = findRead(run, "System", "Reload");
    const bool on = reload != nullptr && reload->value != 0;
    std::printf("\nSaved while the game runs, with [System] Reload=1 (%s):\n",
                on ? "on in this file" : "off in this file: a save changes nothing until the game starts again");
    struct Kind {
        WhenChanged when;
        const char* words;
    };
    for (const Kind& kind : {Kind{WhenChanged::NextStep, "taken at the next motion step"},
                             Kind{WhenChanged::NextAircraft, "taken when your next aircraft is created"},
                             Kind{WhenChanged::Restart, "need the game started again"}}) {
        std::string keys;
        for (const SettingKey& key : kSettingKeys) {
            const SettingRead* r = findRead(run, key.section, key.key);
            // Settings left at their default are passed over, as the list is about what the player
            // has written in the file.
            if (key.whenChanged != kind.when || r == nullptr || !r->fromFile) continue;
            keys += std::string(keys.empty() ? "" : ", ") + "[" + key.section + "] " + key.key;
        }
        std::printf("  %-42s %s\n", kind.words, keys.empty() ? "(none of this file's)" : keys.c_str());
    }
}

}  // namespace

// Prints the report to stdout and returns 0 without warnings or 1 with them; a settings file that
// cannot be used gives a message on stderr and 2, before the module is started. The warnings are
// gathered ahead of the report but printed at its end, so a new one must be added before the final
// count.
int runCheck(const std::string& givenPath, bool pathGiven) {
    const std::string settingsPath = pathAsFound(givenPath);
    // No file named and none here: the module runs on its defaults, which is
    // no fault, but the player who put the file elsewhere hears of it.
    const bool noFileHere = !pathGiven && settingsFileMissing(settingsPath);
    // Only a missing default file is let through. A named file that is missing, or a file with
    // some other problem, ends the command here.
    if (const std::string problem = settingsFileProblem(settingsPath); !problem.empty() && !noFileHere) {
        // The module reads Tamrix.ini alone: a missing file of another name
        // says nothing of what it runs on.
        if (settingsFileMissing(settingsPath) &&
            sameIgnoringCase(textOf(pathOf(settingsPath).filename()), "Tamrix.ini")) {
            std::fprintf(stderr, "tamrix check: there is no %s; without it the module runs on every default\n",
                         settingsPath.c_str());
        } else if (settingsFileMissing(settingsPath)) {
            std::fprintf(stderr,
                         "tamrix check: there is no %s; the module reads no file of that name, only Tamrix.ini "
                         "in the game's folder\n",
                         settingsPath.c_str());
        } else {
            std::fprintf(stderr, "tamrix check: %s\n", problem.c_str());
        }
        return 2;
    }
    std::string bytes;
    readSettingsBytes(settingsPath, bytes);
    // This one run supplies the values, the derived figures and the start-up steps printed below.
    // The warnings need the file's raw bytes too, since they are drawn from both.
    const StartUp run = startModule(settingsPath);
    std::vector<std::string> warnings = warningsFor(bytes, run);

    // A copy in Windows' VirtualStore is what the game reads in its place.
    const GameFile inStore =
        findGameFile(folderOf(settingsPath), textOf(pathOf(settingsPath).filename()).c_str());
    // Put at the front because it puts the rest in doubt: the other warnings describe a file that
    // the game does not read.
    if (!inStore.inStore.empty())
        warnings.insert(warnings.begin(),
                        "the game does not read " + settingsPath + ": Windows gives it the copy in its VirtualStore, " +
                            inStore.inStore + ", in its place (saved there by a program that could not write the "
                            "game's folder); " + toolCommand({"check", inStore.inStore}) +
                            " shows what the game reads, and with that copy deleted the game reads this file");
    if (noFileHere) {
        std::printf("No %s here: the module runs on every default, as listed below\n", settingsPath.c_str());
        // Goes in front of any warning already there. It also means that a run without a settings
        // file returns 1, even though the defaults themselves are no fault.
        warnings.insert(warnings.begin(), "there is no " + settingsPath +
                                              " in this folder: Tamrix.ini goes into the folder the game runs from");
        std::printf("Settings without a %s, as the module reads them:\n", settingsPath.c_str());
    } else {
        std::printf("Settings of %s, as the module reads them:\n", settingsPath.c_str());
    }
    std::string section;
    for (const SettingInfo& info : kSettings) {
        // A heading is printed whenever the section differs from the row before, so the catalogue
        // must keep the settings of a section together or its heading appears twice.
        if (section != info.section) {
            section = info.section;
            std::printf("  [%s]\n", info.section);
        }
        const SettingRead* r = findRead(run, info.section, info.key);
        // A setting the start-up did not read still gets a row, with a dash instead of a value, so
        // the list stays complete. The row gives a fixed reason; a setting skipped for another
        // reason would need its own words.
        if (r == nullptr) {
            std::printf("    %-12s %11s  %-8s %-10s %s\n", info.key, "-", "not read", "", "(Damage is 0)");
            continue;
        }
        // A switch is known by the exact wording of its range in the catalogue. If that text is
        // changed there, the ": on" or ": off" after the effect disappears.
        const bool isSwitch = std::string(info.range) == "0 or 1";
        std::printf("    %-12s %11s  %-8s %-10s %s%s\n", info.key, shownValue(info, r->value).c_str(),
                    r->fromFile ? "file" : "default", info.unit, info.effect,
                    !isSwitch ? "" : r->value != 0 ? ": on" : ": off");
    }

    const ModuleFigures& f = run.figures;
    std::printf("\nDerived figures:\n");
    std::printf("  wind                %.4f ft/s along the host's x axis, %.4f ft/s along its y axis\n",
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
    // The tests run upwards, so each <= covers just the types not yet taken: 1 and 2, then 3, then
    // 4 and 5. Type 0 is kept apart from types above 5, because with 0 the throttle still drives
    // the output.
    std::printf("  engine model        %s\n",
                f.engineType == 0   ? "none: the throttle maps straight onto the output"
                : f.engineType <= 2 ? "rotary, no air lever"
                : f.engineType == 3 ? "rotary with air lever"
                : f.engineType <= 5 ? "stationary, mixture follows the air lever"
                                    : "none at all");

    std::printf("\nWhat start-up changes in the game, in this order:\n");
    // The steps are printed as the run recorded them; sorting or grouping them would make the
    // heading untrue.
    for (const std::string& step : run.installed) std::printf("  %s\n", stepMeaning(step).c_str());

    reloadLines(run);

    if (warnings.empty()) {
        std::printf("\nNo warnings.\n");
        return 0;
    }
    std::printf("\n%zu warning%s:\n", warnings.size(), warnings.size() == 1 ? "" : "s");
    for (const std::string& w : warnings) std::printf("  warning: %s\n", w.c_str());
    return 1;
}
