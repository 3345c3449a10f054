// tamrix status: each part a player sets up, checked the way the commands
// that own it check it, and each thing that is wrong said with what to do.
#include "game/status_command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "commands.h"
#include "game/game_command.h"
#include "game/report_place.h"
#include "game/startup_log.h"
#include "core/kept_crash.h"
#include "system/virtual_store.h"
#include "module_run.h"
#include "system/shell_words.h"
#include "system/utf8_paths.h"
#include "settings_warnings.h"
#include "start_logs.h"
#include "system/windows_names.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kWarningsShown = 3;

// The lines of the status and the worst of what they say.
struct Report {
    int problems = 0;
    bool unreadable = false;
    // Set where nothing is wrong but the Tamrix.dll beside tamrix is
    // another: the double-click offers it next, so the report does not end
    // on "All is well."
    bool otherModuleBesideTool = false;

    void heading(const std::string& text) const { std::printf("%s\n", text.c_str()); }
    void note(const std::string& text) const { std::printf("  %s\n", text.c_str()); }
    // Something wrong, with what to do about it.
    void problem(const std::string& text) {
        std::printf("  ! %s\n", text.c_str());
        ++problems;
    }
    void cannotRead(const std::string& text) {
        problem(text);
        unreadable = true;
    }
    // The last line, and the exit status.
    int finish() const {
        if (problems == 0 && otherModuleBesideTool)
            std::printf("Nothing to look at, but the Tamrix.dll beside tamrix is another than the game's (above).\n");
        else if (problems == 0)
            std::printf("All is well.\n");
        else
            std::printf("%d thing%s to look at (marked !).\n", problems, problems == 1 ? "" : "s");
        return unreadable ? 2 : problems != 0 ? 1 : 0;
    }
};

void executableStatus(const std::string& game, const Bytes& bytes, GameStatus& status, Report& report,
                      const StartupReport* lastStart, bool logBeforeExecutable) {
    const ExecutableCheck check = checkExecutable(bytes);
    report.heading("Game: " + game);
    if (!check.isPe) {
        report.problem(game + " is " + check.error + ": name the game's executable");
        return;
    }
    status.fits = check.host.fits;
    if (!check.host.fits) {
        report.problem("does not fit: " + check.host.reason +
                       "; the module fits one host build only and writes nothing in this one (" +
                       toolCommand({"host", game}) + " says why)");
        return;
    }
    const ModuleImportStatus imported = moduleImportStatus(bytes, check);
    status.state = imported.state;
    if (status.state == ModuleImport::Installed) {
        report.note("fits the host build; Tamrix.dll is in its imports (by tamrix install)");
        return;
    }
    if (status.state == ModuleImport::Unrecognised) {
        report.problem("fits the host build, but " + imported.reason +
                       ": install and uninstall refuse it; give back the file that other tool changed");
        return;
    }
    status.verdict = installVerdict(bytes, check);
    report.note("fits the host build; Tamrix.dll is not in its imports");
    // run, or a loader of the player's own, starts it with the module as well.
    // A report older than the file tells of a start of the file before
    // (installed then, say, and uninstalled since), not of this one.
    const bool startedWithModule = lastStart != nullptr && !logBeforeExecutable &&
                                   lastStart->host == StartupReport::Host::Fits &&
                                   sameIgnoringCase(startupExecutableName(*lastStart), textOf(pathOf(game).filename()));
    if (status.verdict.installs && startedWithModule) {
        report.note("the module started with it last time (by tamrix run or a loader); " +
                    toolCommand({"install", game}) + " adds it for every start");
    } else if (status.verdict.installs) {
        report.problem("the game starts without the module: " + toolCommand({"install", game}) + " adds it, or " +
                       toolCommand({"run", game}) + " starts the game with it (tamrix.exe)");
    } else if (status.verdict.runWorks) {
        const std::string text = "tamrix install refuses it: " + status.verdict.refusal + "; what works instead: " +
                                 toolCommand({"run", game}) +
                                 " starts the game with the module, the file unchanged (tamrix.exe)";
        startedWithModule ? report.note(text + "; the module started with it last time") : report.problem(text);
    } else {
        report.problem("tamrix install refuses it: " + status.verdict.refusal);
    }
}

void moduleStatus(const std::string& game, GameStatus& status, Report& report) {
    const std::string folder = folderOf(game);
    // Windows keeps executables and DLLs out of the VirtualStore: the loader
    // takes the one in the folder.
    status.moduleBeside = readModuleFile(findGameFile(folder, kModuleFileName).inGameFolder);
    const ModuleFile& dll = status.moduleBeside;
    const bool installed = status.state == ModuleImport::Installed;
    const std::string tool = versionText(thisRelease());
    report.heading("Tamrix.dll: " + dll.path);
    switch (dll.state) {
        case ModuleFile::State::Missing:
            if (installed)
                report.problem("missing: the game will not start (it imports Tamrix.dll); " +
                               toolCommand({"install", game}) + " puts it back, " + toolCommand({"uninstall", game}) +
                               " takes the module out");
            else
                report.note("none beside the game (tamrix install copies one; tamrix run takes the one beside tamrix)");
            return;
        case ModuleFile::State::Unreadable:
            if (std::error_code error; fs::is_directory(pathOf(dll.path), error)) {
                report.cannotRead("it is a folder, not the module: " +
                                  std::string(installed ? "the game will not start (it imports Tamrix.dll); " : "") +
                                  "move that folder away, then " + toolCommand({"install", game}) +
                                  " puts the module there");
                return;
            }
            report.cannotRead("cannot be read (" + dll.reason + ")" +
                              (installed
                                   ? ": the game will not start; " + toolCommand({"install", game}) + " puts it back"
                                   : ""));
            return;
        case ModuleFile::State::NotModule:
            report.problem("not Tamrix.dll (" + dll.reason + ")" +
                           (installed
                                ? ": the game will not start; " + toolCommand({"install", game}) +
                                      " puts the module there"
                                : ": move it away; tamrix install copies the module"));
            return;
        case ModuleFile::State::Module: break;
    }
    if (!dll.versioned) {
        report.problem("no version resource (a build older than 1.163, or not one of ours); this tool is " + tool +
                       ": put the Tamrix.dll that came with it beside the game");
    } else if (dll.version < thisRelease()) {
        report.problem("version " + versionText(dll.version) + ", older than this tool's " + tool +
                       ": check, fly and dates show what " + tool +
                       " does; put the Tamrix.dll that came with this tool in its place (" +
                       toolCommand({"install", game}) +
                       " does, with that one beside tamrix), or use the tool that came with yours");
    } else if (dll.version > thisRelease()) {
        report.problem("version " + versionText(dll.version) + ", newer than this tool's " + tool +
                       ": check, fly and dates show what " + tool + " does; use the tool that came with it");
    } else {
        report.note("version " + versionText(dll.version) + ", this tool's");
    }
    const ModuleFile beside = readModuleFile(inFolder(toolFolder(), kModuleFileName));
    if (beside.state == ModuleFile::State::Module && beside.sha256 != dll.sha256) {
        report.otherModuleBesideTool = true;
        report.note("the Tamrix.dll beside tamrix (" + beside.path + ") is another file" +
                    (beside.versioned ? ", version " + versionText(beside.version) : std::string()));
    }
}

// A copy in the VirtualStore that the game reads and writes in place of the
// file in its folder.
void storeCopyStatus(const GameFile& file, const char* name, Report& report) {
    if (file.inStore.empty()) return;
    report.note("the game reads and writes this copy in Windows' VirtualStore, not " + file.inGameFolder +
                " (Windows puts a file there that the game, or an editor, could not write in the game's folder)");
    std::error_code error;
    if (std::string(name) == kSettingsFileName && fs::exists(pathOf(file.inGameFolder), error))
        report.problem(file.inGameFolder + " is not read while this copy is there: edit this one, or move your "
                       "settings into the game folder's (with an editor run as administrator) and delete this copy");
}

void settingsStatus(const std::string& folder, Report& report) {
    const GameFile file = findGameFile(folder, kSettingsFileName);
    const std::string& path = file.used();
    report.heading("Tamrix.ini: " + path);
    storeCopyStatus(file, kSettingsFileName, report);
    std::error_code error;
    if (!fs::exists(pathOf(path), error) && !error) {
        report.note("none: every setting takes its default");
        return;
    }
    Bytes bytes;
    std::string readError;
    if (!fs::is_directory(pathOf(path), error) && !readFile(path, bytes, readError)) {
        report.cannotRead("cannot be read: " + readError);
        return;
    }
    if (const std::string problem = settingsFileProblem(path); !problem.empty()) {
        report.problem(problem);
        return;
    }
    const std::vector<std::string> warnings = settingsWarnings(path);
    if (warnings.empty()) {
        report.note("tamrix check gives no warnings");
        return;
    }
    report.problem(std::to_string(warnings.size()) + " warning" + (warnings.size() == 1 ? "" : "s") +
                   " from tamrix check; " + toolCommand({"check", path}) + " shows " +
                   (warnings.size() == 1 ? "it" : "them all") + " with every setting:");
    for (std::size_t i = 0; i < std::min(warnings.size(), kWarningsShown); ++i) report.note("  warning: " + warnings[i]);
    if (warnings.size() > kWarningsShown)
        report.note("  ... and " + std::to_string(warnings.size() - kWarningsShown) + " more");
}

void datesStatus(const std::string& folder, Report& report) {
    const fs::path dateFolder = pathOf(foundInFolder(folder, "date"));
    std::error_code error;
    const GameFile inStore = findGameFile(folder, "date");
    const bool storeHolds = !inStore.inStore.empty() && fs::is_directory(pathOf(inStore.inStore), error);
    if (!fs::is_directory(dateFolder, error) && !storeHolds) {
        report.heading("Date folders: none (no campaign-dated files)");
        return;
    }
    int count = 0;
    for (fs::directory_iterator it(dateFolder, error), end; !error && it != end; it.increment(error))
        count += it->is_directory(error) && it->path().filename().native()[0] != '.';
    report.heading("Date folders: " + std::to_string(count) + " in " + textOf(dateFolder));
    std::fflush(stdout);
    DatesOptions options;
    options.folder = folder;
    options.listingOnly = true;
    if (runDates(options) == 0) return;
    if (storeHolds)
        report.problem("the VirtualStore's date folders change what the game gets (above): " +
                       toolCommand({"dates", folder}) +
                       " shows which copy the host gets of each file, the store's marked");
    else
        report.problem("tamrix dates flags the entries above; " + toolCommand({"dates", folder}) +
                       " shows which copy the host gets of each file");
}

// A crash block in a player's words: when, whose code, what to do (send
// log, the file that holds it).
std::string crashInWords(const StartupReport::Crash& crash, const std::string& log) {
    using Outcome = StartupReport::Crash::Outcome;
    const std::string at = crash.date + " at " + crash.time + (crash.repeats.empty() ? "" : " (" + crash.repeats + ")");
    std::string when = "the game crashed on " + at + ": ";
    if (crash.outcome == Outcome::GameWentOn) when = "a fault on " + at + ", which the game caught and went on: ";
    if (crash.outcome == Outcome::GamesHandler) when = "a fault on " + at + ", left to the game's own crash handler: ";
    if (crash.outcome == Outcome::Unknown)
        when = "a fault on " + at + ", after which the game ended before it was known whether it caught it: ";
    if (crash.outcome == Outcome::Seen)
        when = "a fault on " + at + ", after which nothing more was written (the game's own crash handler ended it, "
               "or it was ended from outside): ";
    const std::string& where = crash.where;
    const auto starts = [&](const char* prefix) { return where.rfind(prefix, 0) == 0; };
    std::string whose;
    if (where.empty()) {
        whose = "the report of it is cut short (" + crash.what + "); " + whatToSend(log);
    } else if (starts("Tamrix.dll")) {
        const std::size_t bang = where.find('!');
        const std::string function = bang == std::string::npos ? where : where.substr(bang + 1);
        const std::size_t open = crash.hook.find(" (");
        const std::string hook = crash.hook.empty() || crash.hook == "none" || open == std::string::npos
                                     ? std::string()
                                     : crash.hook.substr(0, open) + ", ";
        whose = "a fault in Tamrix.dll (" + hook + function + "): " + whatToSend(log);
    } else if (starts("the game's code at ")) {
        whose = "a fault in " + where + ": " + whatToSend(log);
    } else if (starts("the game's own code at ")) {
        const std::string address = where.substr(23, where.find(' ', 23) - 23);
        whose = "in the game's own code at " + address +
                ", not in Tamrix's; if it happens only with Tamrix, " + whatToSend(log);
    } else if (starts("0x")) {
        whose = "at " + where.substr(0, where.find(' ')) +
                ", in no loaded module (code made while the game ran): " + whatToSend(log);
    } else {
        const std::size_t plus = where.find('+');
        const std::size_t version = where.find(" (version ");
        whose = "in " + where.substr(0, plus) +
                (version == std::string::npos ? std::string() : where.substr(version, where.find(')', version) + 1 - version)) +
                ", another module of the game's, not Tamrix's: its maker can tell more (Tamrix.log says where)";
    }
    if (crash.outcome == Outcome::Unsaid && !where.empty()) whose += " (the report of it is cut short)";
    return when + whose;
}

// Whether the file at LOG was last written before the one at GAME.
bool writtenBefore(const std::string& log, const std::string& game) {
    std::int64_t logTime = 0, gameTime = 0;
    return lastWriteTime(log, logTime) && lastWriteTime(game, gameTime) && logTime < gameTime;
}

bool isLogName(const std::string& name) {
    return std::find_if(std::begin(kLogNames), std::end(kLogNames), [&](const char* log) { return name == log; }) !=
           std::end(kLogNames);
}

// The crashes of earlier starts, each in the file its report line names: a
// log a later start kept (TamrixCrash.log, TamrixCaught.log) or one it left
// where it was (a viewer held it), and a kept file no line names. Each
// shown until it is deleted, which is said.
void keptCrashStatus(const GameFile& log, const StartupReport& start, Report& report) {
    const std::string folder = folderOf(log.used());
    std::vector<std::string> shown;
    const auto show = [&](const std::string& name, const std::string& starts) {
        const GameFile kept = findGameFile(folder, name.c_str());
        shown.push_back(name);
        StartupReport earlier;
        std::string problem;
        bool unreadable = false;
        if (!readLastStart(kept, earlier, problem, unreadable)) {
            if (!starts.empty())
                report.note("the crash of " + (starts == "1 start" ? std::string("the start before the last one") : starts + " ago") +
                            " is not in " + kept.used() + (problem.empty() ? " (it is gone)" : " (" + problem + ")"));
            return;
        }
        const std::string when = " on " + earlier.date + " at " + earlier.time;
        const std::string held = isLogName(name)
                                     ? "; it is still in " + kept.used() + " (the module could not rename it, above)"
                                     : "; its log is kept as " + kept.used();
        // N starts ago of the last start's report: counted from that start.
        const std::string which = starts.empty()        ? "an earlier start,"
                                  : starts == "1 start" ? "the start before the last one,"
                                                        : "the start " + starts + " before the last one,";
        report.note(which + when + ", wrote down a crash" + held + ":");
        for (const StartupReport::Crash& crash : earlier.crashes) report.problem(crashInWords(crash, name));
        report.note("  it is shown at every start until you delete " + kept.used() +
                    " (once sent, or if you need it no more): that clears it");
    };
    for (const StartupReport::EarlierCrash& kept : start.earlierCrashes)
        if (std::find(shown.begin(), shown.end(), kept.file) == shown.end()) show(kept.file, kept.starts);
    for (const char* name : {kKeptCrashFile, kKeptCaughtFile}) {
        std::error_code error;
        if (std::find(shown.begin(), shown.end(), name) == shown.end() &&
            fs::exists(pathOf(findGameFile(folder, name).used()), error))
            show(name, "");
    }
}

// "GAME.exe on 2026-12-24 at 16:30:05, pid 1234": whose log it is.
std::string logOwner(const StartupReport& start) {
    return startupExecutableName(start) + " on " + start.date + " at " + start.time + ", pid " + start.pid;
}

// The logs of a folder's starts, each with the executable that wrote it:
// where two games were started in one folder, which log is whose.
void folderLogsStatus(const std::string& folder, Report& report) {
    bool any = false;
    for (const char* name : kLogNames) {
        const GameFile log = findGameFile(folder, name);
        StartupReport start;
        std::string problem;
        bool unreadable = false;
        if (!readLastStart(log, start, problem, unreadable)) continue;
        if (!any) report.heading("Logs in " + folder + ":");
        any = true;
        report.note(log.used() + ": the log of a start of " + logOwner(start) +
                    (start.crashes.empty() ? "" : "; it holds a crash: tamrix status on that executable says more"));
    }
}

// The other starts' logs in the folder (a second game's, or one written
// while Tamrix.log was taken), but those a report line names as holding an
// earlier crash (shown above): when each was written, and its crashes.
void otherLogsStatus(const GameFile& log, const StartupReport& start, Report& report) {
    const std::string folder = folderOf(log.used());
    for (const char* name : kLogNames) {
        const GameFile other = findGameFile(folder, name);
        if (other.used() == log.used()) continue;
        if (std::find_if(start.earlierCrashes.begin(), start.earlierCrashes.end(),
                         [&](const StartupReport::EarlierCrash& kept) { return kept.file == name; }) !=
            start.earlierCrashes.end())
            continue;
        StartupReport earlier;
        std::string problem;
        bool unreadable = false;
        if (!readLastStart(other, earlier, problem, unreadable)) continue;
        report.note("also here: " + other.used() + ", the log of an earlier start or of another game in this folder (" +
                    logOwner(earlier) + ")");
        for (const StartupReport::Crash& crash : earlier.crashes) report.problem(crashInWords(crash, name));
    }
}

// The last reload of Tamrix.ini while the game ran ([System] Reload=1).
void reloadStatus(const StartupReport& start, Report& report) {
    const StartupReport::Reload& last = start.lastReload;
    if (last.date.empty()) return;
    const std::string times = std::to_string(start.reloads) + (start.reloads == 1 ? " time" : " times");
    if (start.reloads == 0 || last.what.rfind("Tamrix.ini read again", 0) != 0)
        report.note("Tamrix.ini " + (start.reloads == 0 ? "was not read again" : "was read again " + times) +
                    " while the game ran; last, on " + last.date + " at " + last.time + ": " + last.what);
    else
        report.note("Tamrix.ini was read again " + times + " while the game ran; the last, on " + last.date + " at " +
                    last.time + ": " + last.what.substr(last.what.find(": ") + 2));
    for (const std::string& change : last.changes) report.note("  " + change);
    for (const std::string& note : last.notes) {
        if (note.find("needs a restart") != std::string::npos)
            report.problem(note + ": start the game again to take it");
        else
            report.note("  " + note);
    }
}

void lastStartStatus(const std::string& game, const GameFile& log, const StartupReport& start, bool beforeExecutable,
                     Report& report) {
    const std::string folder = folderOf(game);
    const std::string name = textOf(pathOf(log.used()).filename());
    report.heading(name + ": " + log.used());
    storeCopyStatus(log, "Tamrix.log", report);
    if (name != kLogNames[0])
        report.note("the last start wrote " + name + ", not Tamrix.log, which it could not take (the module says why, "
                    "below)");
    report.note("the game last started with the module on " + start.date + " at " + start.time + " (Tamrix " +
                start.version + ", " + start.executable + ", pid " + start.pid + ")");
    if (beforeExecutable)
        report.note("written before " + textOf(pathOf(game).filename()) +
                    " was last changed (by install, uninstall or an update of the game): it tells of a start "
                    "before that change, not of how the game starts now");
    if (!sameIgnoringCase(startupExecutableName(start), textOf(pathOf(game).filename())))
        report.note("that was " + startupExecutableName(start) + ", not " + textOf(pathOf(game).filename()));
    switch (start.host) {
        case StartupReport::Host::Fits:
            if (!start.whole) {
                report.problem("it fit the host build, but the report ends after its " + start.lastWord +
                               ": line, before the modules every whole report ends with: start-up stopped there "
                               "(the game crashed or was ended) or the file was cut; start the game again, and if "
                               "it stays so, send Tamrix.log with a report");
                break;
            }
            report.note("it fit the host build and patched " + std::to_string(start.patched.size()) + " group" +
                        (start.patched.size() == 1 ? "" : "s") +
                        (start.notPatched.empty() ? std::string()
                                                  : " (" + std::to_string(start.notPatched.size()) +
                                                        " left out by the settings)"));
            break;
        case StartupReport::Host::DoesNotFit:
            report.problem("it found no host build (" + start.hostReason +
                           ") and patched nothing: start the game's executable that tamrix host says fits");
            break;
        case StartupReport::Host::NoSse2:
            report.problem("the processor it ran on has no SSE2, which the module needs (a Pentium 4, an Athlon 64 "
                           "or later): it patched nothing");
            break;
        case StartupReport::Host::Unsaid:
            report.problem("the report ends before it says whether the game fit: start the game again");
            break;
    }
    if (start.settingsRead) report.note("it read " + start.settingsPath);
    std::error_code error;
    if (start.settingsNone && fs::exists(pathOf(findGameFile(folder, kSettingsFileName).used()), error))
        report.problem("it found no Tamrix.ini (it looked at " + start.settingsPath +
                       ") though there is one here: the game ran from another folder; start it from its own folder");
    for (const std::string& failed : start.failed)
        report.problem("a write failed: " + failed +
                       "; that part of the module does not work: start the game again, and if it stays, send "
                       "Tamrix.log with a report");
    for (const std::string& slot : start.otherPlugins)
        report.problem("another plug-in on a slot: " + slot +
                       "; if files come out wrong or the game misbehaves, try without that plug-in");
    for (const std::string& setting : start.replaced)
        report.problem("a setting replaced: " + setting + "; tamrix check says why: give it a value the module takes");
    for (std::size_t i = 1; i < start.dates.size(); ++i) report.note("dates: " + start.dates[i]);
    for (const std::string& line : start.logNotes) report.note("the module's report: " + line);
    for (const StartupReport::Crash& crash : start.crashes) report.problem(crashInWords(crash, textOf(pathOf(log.used()).filename())));
    keptCrashStatus(log, start, report);
    reloadStatus(start, report);
}

// No Tamrix.log in the game's folder nor in its VirtualStore: why, as far
// as can be told here. Only the reasons that can apply to this folder are
// listed, those known to be so first.
void noLogStatus(const std::string& game, const GameStatus& status, const GameFile& log, Report& report) {
    const std::string folder = folderOf(game);
    report.heading("Tamrix.log: none (" + log.inGameFolder + ")");
    std::vector<std::string> known, possible;
    const GameFile settings = findGameFile(folder, kSettingsFileName);
    const StartUp run = startModule(settingsFileMissing(settings.used()) ? "" : settings.used());
    const SettingRead* logSetting = findRead(run, "System", "Log");
    if (logSetting != nullptr && logSetting->value == 0)
        known.push_back("[System] Log is 0 in " + settings.used() + ": the module writes none (this is so here)");
    const ModuleFile& dll = status.moduleBeside;
    const bool installed = status.state == ModuleImport::Installed;
    if (installed && dll.state != ModuleFile::State::Module)
        known.push_back("the game does not start without the Tamrix.dll it imports (above)");
    // Windows puts the writes a protected folder refuses in the store, where
    // status looked too; elsewhere a folder the user cannot write keeps the
    // log out.
    if (isVirtualised(folder)) {
        const std::string store = virtualStoreFolder(folder);
        possible.push_back(store.empty() ? "Windows puts it in the VirtualStore (%LOCALAPPDATA%\\VirtualStore\\...): "
                                           "set LOCALAPPDATA to look there"
                                         : "Windows puts it in the VirtualStore, " + inFolder(store, "Tamrix.log") +
                                               " (none there now)");
    } else if (!canCreateIn(folder)) {
        known.push_back("the game cannot write its folder, " + folder + " (this is so here: you may not create a "
                        "file in it); give yourself write permission to it, or move the game to a folder of yours");
    }
    if (dll.state == ModuleFile::State::Module && releaseOf(dll) < kFirstReleaseWritingLog)
        possible.push_back("the Tamrix.dll that ran is too old to write one: the one beside the game is older than " +
                           versionText(kFirstReleaseWritingLog) + ", a release before this scheme of versions (they "
                           "all carry 1.163), and the earlier of those write none (this may be so here)");
    if (!installed)
        known.push_back("the module was not loaded: the game has not started with it (it is not installed: " +
                        toolCommand({"install", game}) + ", or " + toolCommand({"run", game}) + ")");
    else if (dll.state == ModuleFile::State::Module)
        possible.push_back("the module was not loaded: the game has not started since tamrix install");
    const bool certain = !known.empty() || possible.size() == 1;
    report.note(std::string("the module writes it at every start of the game; there is none ") +
                (certain ? "here because:" : "when:"));
    for (const std::string& reason : known) report.note("  " + reason);
    if (!known.empty() && !possible.empty()) report.note("or when:");
    for (const std::string& reason : possible) report.note("  " + reason);
}

// One executable of a folder in which more than one fits: whether it fits,
// whether it is installed, and whether it starts (marked where it does not).
void folderExecutableStatus(const FolderExecutable& executable, const ModuleFile& module, Report& report) {
    const std::string name = textOf(pathOf(executable.path).filename());
    if (!executable.reason.empty()) return report.note(name + ": does not fit: " + executable.reason);
    if (executable.state == ModuleImport::Absent && !executable.importsModule)
        return report.note(name + ": fits; not installed (Tamrix.dll is not in its imports)");
    const std::string how = executable.state == ModuleImport::Installed
                                ? "installed (by tamrix install)"
                                : "Tamrix.dll is in its imports, put there by another tool";
    const std::string why = whyNotStarting(module);
    if (why.empty()) return report.note(name + ": fits; " + how + "; it starts with the Tamrix.dll beside it");
    report.problem(name + ": fits; " + how + ", but it will not start: " + why + "; " +
                   (executable.state == ModuleImport::Installed
                        ? toolCommand({"install", executable.path}) + " puts the module there"
                        : std::string("put the module there as Tamrix.dll")));
}

}  // namespace

FolderExecutables folderExecutables(const std::string& folder) {
    FolderExecutables found;
    if (!readFolderExecutables(folder, found.executables, found.error)) {
        found.readable = false;
        return found;
    }
    for (const FolderExecutable& executable : found.executables)
        if (executable.reason.empty() && ++found.fitting == 1) found.picked = executable.path;
    if (found.fitting != 1) found.picked.clear();
    found.module = readModuleFile(findGameFile(folder, kModuleFileName).inGameFolder);
    return found;
}

GameStatus showStatus(const std::string& target) {
    GameStatus status;
    Report report;
    std::error_code error;
    std::string game = target;
    if (fs::is_directory(pathOf(target), error)) {
        const FolderExecutables found = folderExecutables(target);
        if (!found.readable) {
            std::fprintf(stderr, "tamrix status: cannot read the folder %s: %s\n", target.c_str(), found.error.c_str());
            return status.exitStatus = 2, status;
        }
        if (found.picked.empty()) {
            report.heading("Executables in " + target + ":");
            for (const FolderExecutable& executable : found.executables)
                folderExecutableStatus(executable, found.module, report);
            if (found.executables.empty())
                report.problem("no executable (.exe) here: give the game's folder, or its executable");
            else if (found.fitting == 0)
                report.problem("none of them is the host build the module fits");
            else
                for (const FolderExecutable& executable : found.executables)
                    if (executable.reason.empty()) {
                        report.problem("more than one fits: name the one you play, as " +
                                       toolCommand({"status", executable.path}) + " does");
                        break;
                    }
            folderLogsStatus(target, report);
            status.exitStatus = report.finish();
            return status;
        }
        game = found.picked;
    }
    Bytes bytes;
    std::string readError;
    if (!readFile(game, bytes, readError)) {
        std::fprintf(stderr, "tamrix status: cannot read %s: %s\n", game.c_str(), readError.c_str());
        return status.exitStatus = 2, status;
    }
    status.game = game;
    const std::string folder = folderOf(game);
    GameFile log;
    std::string logProblem;
    StartupReport lastStart;
    bool logUnreadable = false;
    const bool started = lastStartLog(folder, log, lastStart, logProblem, logUnreadable);
    const bool beforeExecutable = started && writtenBefore(log.used(), game);

    executableStatus(game, bytes, status, report, started ? &lastStart : nullptr, beforeExecutable);
    moduleStatus(game, status, report);
    settingsStatus(folder, report);
    datesStatus(folder, report);
    if (started) {
        lastStartStatus(game, log, lastStart, beforeExecutable, report);
        otherLogsStatus(log, lastStart, report);
    } else if (logUnreadable) {
        report.heading("Tamrix.log: " + log.used());
        report.cannotRead("cannot be read: " + logProblem);
    } else if (!logProblem.empty()) {
        report.heading("Tamrix.log: " + log.used());
        report.problem("not the module's start-up report: " + logProblem + "; start the game to have it written anew");
    } else {
        noLogStatus(game, status, log, report);
    }
    status.exitStatus = report.finish();
    return status;
}

void addStatusCommand(CLI::App& app) {
    static std::string target = ".";
    CLI::App* status = app.add_subcommand(
        "status",
        "Where things stand for a game, in one screen: the executable (whether it fits, whether it is installed, "
        "what install would make of it), the Tamrix.dll beside it and its version against this tool's, Tamrix.ini "
        "and check's warnings, the date folders and what dates flags, and the module's last start-up report in "
        "Tamrix.log (when the game last started with it, whether it fit and patched, a failed write, another "
        "plug-in on a slot, a setting it replaced). Each thing that is wrong is marked with ! and said with what to "
        "do. Given a folder, it looks at its executables and takes the one that fits. Exit status: 0 all is well, "
        "1 something to look at, 2 a file or folder that cannot be read.");
    status->add_option("target", target, "the game's executable, or its folder")->capture_default_str();
    status->callback([] { std::exit(showStatus(target).exitStatus); });
}
