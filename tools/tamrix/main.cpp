// tamrix: the companion tool of Tamrix.dll for the people who set it up. It
// runs the module's own code on a fake host address space, and gets the
// module into the game's executable and out again.
#include <CLI/CLI.hpp>

#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "dates/date_names.h"
#include "dates/timeline_options.h"
#include "game/double_click.h"
#include "system/console_text.h"
#include "game/game_command.h"
#include "game/status_command.h"
#include "tamrix_version.h"
#include "system/utf8_paths.h"

namespace {

// Every argument in UTF-8, as every path and text inside the tool.
int runTool(int argc, char** argv) {
    CLI::App app{"tamrix: check a Tamrix.ini, fly it through the module's engine model, see which "
                 "campaign-dated files the host would get, tell whether a game's executable is the host build, "
                 "install the module into it and uninstall it again, run the game with the module loaded, and say where things "
                 "stand for a game.",
                 "tamrix"};
    app.require_subcommand(1);
    // A path such as /home/me/GAME.exe, given to tamrix.exe under Wine, is no /option.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "tamrix " TAMRIX_FILE_VERSION " (module version 1163)");

    std::string checkIni = "Tamrix.ini";
    CLI::App* check = app.add_subcommand(
        "check",
        "Every setting with the value the module reads and where it comes from (file or default), the figures "
        "derived from them, the patch groups start-up installs, and a warning for each value the module clamps, "
        "ignores or reads surprisingly. The file is found as the game finds it, whatever the case of its letters. "
        "Exit status: 0 clean, 1 warnings (also when no file is named and the current folder has no Tamrix.ini: "
        "the defaults the module then runs on are listed), 2 the file cannot be read or is no settings file (a "
        "folder, a binary file).");
    check->add_option("ini", checkIni, "the settings file")->capture_default_str();
    check->callback([&] { std::exit(runCheck(checkIni, check->count("ini") > 0)); });

    FlyOptions fly;
    CLI::App* flyCommand = app.add_subcommand(
        "fly",
        "Flies a profile through the module's engine, controls, flight-step and wear code (30 motion steps a "
        "second of host time) and shows what the pilot would see: engine output, mixture error, fuel mixture, "
        "damage, outside temperature and pressure."
#if !defined(_WIN32)
        " The info line at the end is formatted by this system's C library, which rounds a decimal exactly "
        "halfway to even (0.125 shows as 0.12); the DLL and tamrix.exe round it away from zero (0.13)."
#endif
        );
    flyCommand->add_option("--ini", fly.ini, "the settings file to fly")->capture_default_str();
    flyCommand->get_option("--ini")->each([&](const std::string&) { fly.iniGiven = true; });
    flyCommand->add_option("--vs", fly.vsIni, "a second settings file, flown over the same profile with the same seed");
    flyCommand->add_option("--profile", fly.profile,
                           "a CSV profile: time_s,altitude_ft,throttle_axis,events; the throttle axis runs from 0 "
                           "(full) to 1 (closed), empty for no change; events, separated by spaces and optionally "
                           "repeated as name*N: create (the player's aircraft), max (the max-power key), mix+ and "
                           "mix- (the mixture keys), lean (a pilot leaning toward the ideal mixture: a mixture key a "
                           "motion step as long as each press lowers the mixture error), engine-off, engine-on, "
                           "mode-on and mode-off (the host sets and clears its mode flag: while it is set the engine "
                           "model holds the output still, the throttle drives the output directly, the mixture keys "
                           "do nothing and max power ends; jams clear by chance and rearm timers run only then) "
                           "(default: the built-in sortie, which leans with lean; see --show-profile)");
    flyCommand->add_option("--csv", fly.csv, "write the figures, one row a second, to this CSV file");
    flyCommand->add_option("--svg", fly.svg, "write a plot of the figures against time to this SVG file");
    flyCommand->add_option("--seed", fly.seed, "seed of the module's random generator (default: the time, as the module)")
        ->check(wholeNumber(0, UINT32_MAX, "a whole number 0..4294967295"))
        ->each([&](const std::string&) { fly.seedGiven = true; });
    flyCommand->add_option("--runs", fly.runs,
                           "fly the profile N times (1..100000) with the seeds S, S+1, ... (S: --seed, or the time) "
                           "and summarise the final engine damage of each file: the share of sorties with any "
                           "damage, the mean damage events, the mean and the 10th, 50th and 90th percentile "
                           "(nearest rank) of the damage; --csv then writes one row a sortie, --svg plots the spread")
        ->check(wholeNumber(1, 100000, "1..100000 sorties"))
        ->each([&](const std::string&) { fly.runsGiven = true; });
    flyCommand->add_flag("--show-profile", fly.showProfile, "print the built-in sortie as a CSV profile and stop");
    flyCommand->callback([&] { std::exit(runFly(fly)); });

    DatesOptions dates;
    CLI::App* datesCommand = app.add_subcommand(
        "dates",
        "The date directories of FOLDER\\date as the module lists them at start-up (in listing order, flagging "
        "names that are not six digits or no calendar date, entries out of order that stop the walk early, names "
        "too long to be used and directories beyond 1024), and for each FILE which copy the host gets on the "
        "campaign date. Names are found as the game finds them, without regard to case. With --timeline, which "
        "copy of each dated file the host gets on every day of a span, and the copies no day reaches or that change "
        "nothing; with a Tamrix.log of [System] Log=2 also the copies the game never asks for, names that replace "
        "files of several folders, and the files it asks for that could be dated. Exit status: 0 clean, 1 "
        "something flagged, 2 a bad date, folder or log.");
    datesCommand->add_option("folder", dates.folder, "the simulator's folder, which holds \"date\"")
        ->capture_default_str();
    datesCommand->add_option("--date", dates.date,
                             "the campaign date, YYYY-MM-DD: the year in four digits, the month and the day in one "
                             "or two (1918-7-1 is 1918-07-01), of 1900-1999, the years the module routes by "
                             "(default: 1918-07-01, the module's default campaign day)")
        ->check(checkedBy([](const std::string& text) {
            CalendarDate date;
            return readCampaignDate(text, date);
        }));
    datesCommand->add_option("files", dates.files,
                             "files the host opens, e.g. data\\plane.dat, after FOLDER (default: every file of "
                             "every date directory)");
    addTimelineOptions(*datesCommand, dates);
    datesCommand->callback([&] { std::exit(runDates(dates)); });

    addInstallCommands(app);
    addRunCommand(app);
    addStatusCommand(app);
    // tamrix --help lists each command by a line of its own; the command's
    // --help gives that line first and its whole description after the options.
    const std::pair<const char*, const char*> summaries[] = {
        {"check", "What the module makes of a settings file, with warnings."},
        {"fly", "Flies a profile through the module: what the pilot sees, the wear, a CSV and a plot."},
        {"dates", "Which campaign-dated copy of each file the host gets on a date."},
        {"host", "Whether GAME.exe is the host build the module fits."},
        {"install", "Adds Tamrix.dll to GAME.exe's imports, keeping a backup."},
        {"uninstall", "Takes the module out of GAME.exe: the original again, or with later changes kept."},
        {"run", "Starts GAME.exe with the module loaded, the file unchanged (tamrix.exe)."},
        {"status", "Where things stand for a game: executable, DLL, settings, date folders, last start."},
    };
    for (const auto& [name, summary] : summaries) {
        CLI::App* command = app.get_subcommand(name);
        command->footer(command->get_description());
        command->description(summary);
    }
    if (argc == 1 && startedByDoubleClick()) return offerOnDoubleClick();
    return runCommandLine(app, argc, argv);
}

}  // namespace

#if defined(_WIN32)
// The arguments as the C runtime splits the wide command line, each any
// name the system holds; the text out in UTF-8, to a console as wide
// characters.
int wmain(int argc, wchar_t** wideArgv) {
    writeConsoleAsWideText();
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(utf8Of(wideArgv[i]));
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return runTool(argc, argv.data());
}
#else
int main(int argc, char** argv) { return runTool(argc, argv); }
#endif
