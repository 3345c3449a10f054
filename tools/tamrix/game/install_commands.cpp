#include "game/install_commands.h"

#include <cstdio>
#include <cstdlib>

#include "game/files.h"
#include "game/host_build.h"
#include "game/launch.h"
#include "game/module_import.h"
#include "game/sha256.h"
#include "host/addresses.h"

#if defined(_WIN32)
#include <conio.h>
#include <windows.h>
#endif

namespace {

constexpr const char* kSettingsFileName = "Tamrix.ini";
constexpr const char* kBackupSuffix = ".tamrix-backup";

struct GameOptions {
    std::string game;
    std::string dll;  // empty: Tamrix.dll beside the tool
    std::vector<std::string> arguments;
};

void say(const char* command, const std::string& text) { std::printf("tamrix %s: %s\n", command, text.c_str()); }
int fail(const char* command, int status, const std::string& text) {
    std::fprintf(stderr, "tamrix %s: %s\n", command, text.c_str());
    return status;
}

// Reads the executable and holds it; 0 when opened, else the exit status
// after saying why.
int holdGame(const char* command, const std::string& game, HeldFile& held, Bytes& bytes) {
    std::string error;
    switch (held.open(bytes, error)) {
        case OpenResult::Opened: return 0;
        case OpenResult::Missing: return fail(command, 2, "cannot find " + game + ": " + error);
        case OpenResult::InUse:
            return fail(command, 2, game + " is in use (is the game running?): close it and try again; nothing was changed");
        case OpenResult::Unreadable: break;
    }
    return fail(command, 2, "cannot open " + game + " for writing: " + error + "; nothing was changed");
}

// The Tamrix.dll to install: the one named, or the one beside the tool.
bool moduleSource(const std::string& named, std::string& path, Bytes& bytes, std::string& error) {
    path = named.empty() ? inFolder(toolFolder(), kModuleFileName) : named;
    if (!readFile(path, bytes, error)) {
        error = "cannot read " + path + " (" + error + ")" + (named.empty() ? ": name the DLL with --dll FILE" : "");
        return false;
    }
    if (checkModuleFile(bytes, error)) return true;
    error = path + ": " + error;
    return false;
}

int runHost(const GameOptions& options) {
    Bytes bytes;
    std::string error;
    if (!readFile(options.game, bytes, error)) return fail("host", 2, "cannot read " + options.game + ": " + error);
    std::printf("%s: %zu bytes, SHA-256 %s\n", options.game.c_str(), bytes.size(),
                sha256Hex(bytes.data(), bytes.size()).c_str());
    const ExecutableCheck check = checkExecutable(bytes);
    if (!check.isPe) return fail("host", 2, options.game + " is " + check.error);
    const ModuleImportStatus status = moduleImportStatus(bytes, check);
    if (!check.host.fits) {
        std::printf("Does not fit: %s.\nThe module fits one host build only; loaded into this one it would write "
                    "nothing.\n", check.host.reason.c_str());
        return 1;
    }
    std::printf("Fits: the host build the module is made for (a 32-bit image at %s spanning the host's addresses; "
                "KERNEL32.dll's FindFirstFileA and CreateFileA in the slots at %s and %s).\n",
                hex32(kHostImageBase).c_str(), hex32(kHostFindFirstFileSlot).c_str(), hex32(kHostCreateFileSlot).c_str());
    if (status.state == ModuleImport::Installed)
        std::printf("Tamrix.dll is in its imports (by tamrix install); the original's SHA-256 is %s.\n",
                    hexDigest(status.record.originalSha256).c_str());
    else if (status.state == ModuleImport::Unrecognised)
        std::printf("Tamrix.dll: %s.\n", status.reason.c_str());
    else
        std::printf("Tamrix.dll is not in its imports.\n");
    return 0;
}

// Puts a copy of source at path, unless the same bytes are there already.
bool placeFile(const std::string& path, const Bytes& bytes, bool& placed, std::string& error) {
    Bytes there;
    std::string ignored;
    placed = !(fileExists(path) && readFile(path, there, ignored) && there == bytes);
    return !placed || replaceFile(path, bytes, error);
}

int runInstall(const GameOptions& options) {
    const char* command = "install";
    HeldFile held(options.game);
    Bytes original;
    if (const int status = holdGame(command, options.game, held, original)) return status;
    const ExecutableCheck check = checkExecutable(original);
    const std::string folder = folderOf(options.game);
    const std::string dllTarget = inFolder(folder, kModuleFileName);
    if (check.isPe && check.host.fits && moduleImportStatus(original, check).state == ModuleImport::Installed) {
        if (fileExists(dllTarget)) {
            say(command, "already installed: " + options.game + " loads Tamrix.dll; nothing changed");
            return 0;
        }
        // Without the DLL it imports, the game would not start at all.
        std::string dllSource, error;
        Bytes dll;
        if (!moduleSource(options.dll, dllSource, dll, error) || !replaceFile(dllTarget, dll, error))
            return fail(command, 2, "already installed, but " + dllTarget + " is missing and " + error);
        say(command, "already installed: " + options.game + " loads Tamrix.dll; copied the missing " + dllTarget +
                         " from " + dllSource);
        return 0;
    }
    const bool dllWasThere = fileExists(dllTarget);
    Bytes installed;
    std::string refusal;
    if (!addModuleImport(original, dllWasThere ? 0 : kRecordCopiedModuleFile, installed, refusal))
        return fail(command, 1, "refused: " + refusal + "; " + options.game + " is unchanged");

    std::string dllSource, error;
    Bytes dll;
    if (!moduleSource(options.dll, dllSource, dll, error)) return fail(command, 2, error + "; nothing was changed");

    // The backup first, never overwritten: one already there must be this file.
    const std::string backup = options.game + kBackupSuffix;
    Bytes earlier;
    if (fileExists(backup)) {
        if (!readFile(backup, earlier, error)) return fail(command, 2, "cannot read " + backup + ": " + error);
        if (earlier != original)
            return fail(command, 1, "refused: " + backup + " already exists and is not a copy of " + options.game +
                                        "; move it away first; " + options.game + " is unchanged");
    } else if (!replaceFile(backup, original, error)) {
        return fail(command, 2, error + "; nothing was changed");
    }

    // The module before the executable that needs it.
    bool dllPlaced = false;
    if (!placeFile(dllTarget, dll, dllPlaced, error)) return fail(command, 2, error + "; " + options.game + " is unchanged");
    held.release();
    if (!replaceFile(options.game, installed, error)) {
        std::string ignored;
        if (!dllWasThere) removeFile(dllTarget, ignored);
        return fail(command, 2, error + "; " + options.game + " is unchanged");
    }
    say(command, options.game + " now loads Tamrix.dll at start-up; the original is kept as " + backup);
    if (dllPlaced) say(command, (dllWasThere ? "updated " : "copied ") + dllTarget + " from " + dllSource);

    const std::string settings = inFolder(folder, kSettingsFileName);
    const std::string sample = inFolder(toolFolder(), kSettingsFileName);
    Bytes sampleBytes;
    if (fileExists(settings)) {
        say(command, "kept your " + settings);
    } else if (!readFile(sample, sampleBytes, error) || !replaceFile(settings, sampleBytes, error)) {
        say(command, "no sample Tamrix.ini copied (" + error + "); without one every setting takes its default");
    } else {
        say(command, "copied the sample " + settings + " (every setting at its default)");
    }
    return 0;
}

int runUninstall(const GameOptions& options) {
    const char* command = "uninstall";
    HeldFile held(options.game);
    Bytes installed;
    if (const int status = holdGame(command, options.game, held, installed)) return status;
    const ExecutableCheck check = checkExecutable(installed);
    if (!check.isPe) return fail(command, 1, "refused: " + options.game + " is " + check.error);
    const ModuleImportStatus status = moduleImportStatus(installed, check);
    if (status.state == ModuleImport::Absent) {
        say(command, "not installed: " + options.game + " does not load Tamrix.dll; nothing changed");
        return 0;
    }
    if (status.state == ModuleImport::Unrecognised)
        return fail(command, 1, "refused: " + status.reason + "; " + options.game + " is unchanged");

    // The backup when it is the original install recorded; else the
    // executable without the module's section.
    const std::string backup = options.game + kBackupSuffix;
    Bytes original;
    std::string error, refusal;
    const bool fromBackup = fileExists(backup) && readFile(backup, original, error) &&
                            sha256(original.data(), original.size()) == status.record.originalSha256;
    if (!fromBackup && !removeModuleImport(installed, original, refusal))
        return fail(command, 1, "refused: " + refusal + "; " + options.game + " is unchanged");
    held.release();
    if (!replaceFile(options.game, original, error)) return fail(command, 2, error + "; " + options.game + " is unchanged");
    say(command, options.game + " is the original again (" + (fromBackup ? "from " + backup : "taken out of it") + ")");
    if (fromBackup && removeFile(backup, error)) say(command, "removed " + backup);

    const std::string dll = inFolder(folderOf(options.game), kModuleFileName);
    if ((status.record.flags & kRecordCopiedModuleFile) && fileExists(dll)) {
        if (removeFile(dll, error)) say(command, "removed " + dll + ", which install copied");
        else say(command, error);
    }
    say(command, "kept Tamrix.ini and the date folders");
    return 0;
}

int runRun(const GameOptions& options) {
    const char* command = "run";
#if !defined(_WIN32)
    (void)options;
    return fail(command, 2, "starts a Windows program: use tamrix.exe (under Wine: wine tamrix.exe run GAME.exe)");
#else
    Bytes bytes;
    std::string error;
    if (!readFile(options.game, bytes, error)) return fail(command, 2, "cannot read " + options.game + ": " + error);
    const ExecutableCheck check = checkExecutable(bytes);
    if (!check.isPe) return fail(command, 2, "the module would not load: " + options.game + " is " + check.error);
    if (!check.host.fits)
        return fail(command, 2, "the module would not load: " + options.game + " is not the host build: " +
                                    check.host.reason);
    const bool installed = moduleImportStatus(bytes, check).state == ModuleImport::Installed;
    // A second copy by another path would be a second module writing the same host.
    if (installed && !options.dll.empty())
        say(command, options.game + " is installed: it loads the Tamrix.dll beside it, not " + options.dll);
    // The DLL named, or the one beside the game, or the one beside the tool.
    std::string dll = options.dll;
    if (dll.empty()) {
        dll = inFolder(folderOf(options.game), kModuleFileName);
        if (!fileExists(dll)) dll = inFolder(toolFolder(), kModuleFileName);
    }
    char fullDll[MAX_PATH * 4] = {};
    Bytes dllBytes;
    if (!installed && (!fileExists(dll) || GetFullPathNameA(dll.c_str(), sizeof fullDll, fullDll, nullptr) == 0))
        return fail(command, 2, "the module would not load: Tamrix.dll not found beside " + options.game +
                                    " or beside tamrix.exe; name it with --dll FILE");
    if (!installed && (!readFile(fullDll, dllBytes, error) || !checkModuleFile(dllBytes, error)))
        return fail(command, 2, "the module would not load: " + dll + ": " + error);
    return launchWithModule(options.game, check.image.imageBase, installed ? std::string(kModuleFileName) : fullDll,
                            installed, options.arguments);
#endif
}

// A command on the game's executable, run with the options when parsed.
CLI::App* addGameCommand(CLI::App& app, const char* name, const char* description, GameOptions& options,
                         int (*command)(const GameOptions&)) {
    CLI::App* game = app.add_subcommand(name, description);
    game->add_option("game", options.game, "the game's executable")->required();
    game->callback([&options, command] { std::exit(command(options)); });
    return game;
}

}  // namespace

void addInstallCommands(CLI::App& app) {
    static GameOptions options;
    addGameCommand(app, "host",
                   "Whether GAME.exe is the host build the module fits (and why not): its size and SHA-256, the "
                   "image and its import slots, and whether Tamrix.dll is in its imports. Exit status: 0 fits, 1 "
                   "does not fit, 2 not readable or not a PE file.",
                   options, runHost);
    addGameCommand(app, "install",
                   "Adds Tamrix.dll to GAME.exe's imports, so that Windows loads the module before any of the "
                   "game's code. Keeps the original as GAME.exe.tamrix-backup, copies Tamrix.dll beside it and the "
                   "sample Tamrix.ini where there is none. Exit status: 0 installed (or already), 1 refused (the "
                   "file is unchanged), 2 a file cannot be read or written (the game running, say).",
                   options, runInstall)
        ->add_option("--dll", options.dll, "the Tamrix.dll to install (default: the one beside tamrix)");
    addGameCommand(app, "uninstall",
                   "Gives back GAME.exe byte for byte as it was before install, and removes the Tamrix.dll that "
                   "install copied; Tamrix.ini and the date folders stay. Exit status: 0 done (or not installed), 1 "
                   "refused, 2 a file cannot be read or written.",
                   options, runUninstall);
    CLI::App* run = addGameCommand(app, "run",
                                   "Starts GAME.exe in its folder with the module loaded and the file unchanged, "
                                   "passes ARGS on, and exits with the game's exit status; 2 when the module did "
                                   "not load (tamrix.exe only).",
                                   options, runRun);
    run->add_option("--dll", options.dll,
                    "the Tamrix.dll to load (default: the one beside the game, else the one beside tamrix)");
    run->add_option("args", options.arguments, "arguments for the game (after --)");
}

bool helpOnDoubleClick(CLI::App& app) {
#if defined(_WIN32)
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1) return false;
    if (app.get_name().empty()) app.name("tamrix");
    std::printf("%s\nThis is a command-line tool: open a command prompt in this folder and run, for example,\n"
                "  tamrix host GAME.exe\n  tamrix install GAME.exe\n\nPress a key to close this window.\n",
                app.help().c_str());
    std::fflush(stdout);
    _getch();
    return true;
#else
    (void)app;
    return false;
#endif
}
