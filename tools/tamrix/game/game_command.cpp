#include "game/game_command.h"

#include <cstdio>
#include <cstdlib>

#include "game/module_import.h"

void say(const char* command, const std::string& text) { std::printf("tamrix %s: %s\n", command, text.c_str()); }
int fail(const char* command, int status, const std::string& text) {
    std::fprintf(stderr, "tamrix %s: %s\n", command, text.c_str());
    return status;
}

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

namespace {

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
                   "image and its import slots, whether Tamrix.dll is in its imports, and what install would make of "
                   "it (with what works where install refuses). Exit status: 0 fits, 1 does not fit or is installed "
                   "without the Tamrix.dll it imports (the game would not start), 2 not readable or not a PE file.",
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

