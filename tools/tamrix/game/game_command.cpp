#include "game/game_command.h"

#include <cstdio>
#include <cstdlib>

#include "pe/module_import.h"
#include "system/utf8_paths.h"
#include "system/windows_names.h"

void say(const char* command, const std::string& text) { std::printf("tamrix %s: %s\n", command, text.c_str()); }
int fail(const char* command, int status, const std::string& text) {
    std::fprintf(stderr, "tamrix %s: %s\n", command, text.c_str());
    return status;
}

namespace {

bool endsWithIgnoringCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && sameIgnoringCase(text.substr(text.size() - end.size()), end);
}

// The same bytes as the running tool: it, or a copy of it.
bool isThisTool(const Bytes& bytes) {
    Bytes tool;
    std::string ignored;
    return readFile(toolPath(), tool, ignored) && tool == bytes;
}

// What a file given as the game's executable is, when it is none.
std::string whatIsNoGame(const Bytes& bytes) {
    if (isThisTool(bytes)) return "this tool (tamrix), not the game's executable";
    const ExecutableCheck check = checkExecutable(bytes);
    std::string ignored;
    if (check.isPe && check.isDll)
        return checkModuleFile(bytes, ignored) ? "Tamrix.dll, the module, not the game's executable"
                                               : "a DLL, not the game's executable";
    return "";
}

#if defined(_WIN32)
constexpr const char* kSeparators = "\\/:";
constexpr const char* kReadOnlyAdvice = "clear its read-only attribute (in its Properties) and try again";
#else
constexpr const char* kSeparators = "/";
// Natively read-only is no write permission for anyone (isReadOnly).
constexpr const char* kReadOnlyAdvice = "no one may write it; give yourself write permission (chmod u+w) and try again";
#endif

}  // namespace

int holdGame(const char* command, const std::string& game, HeldFile& held, Bytes& bytes) {
    if (endsWithIgnoringCase(game, kBackupSuffix))
        return fail(command, 1, "refused: " + game + " is the backup tamrix install keeps of the game's "
                                "executable; name the executable itself; nothing was changed");
    if (isReadOnly(game))
        return fail(command, 1, "refused: " + game + " is read-only: " + kReadOnlyAdvice + "; nothing was changed");
    std::string error, what;
    switch (held.open(bytes, error)) {
        case OpenResult::Opened:
            what = whatIsNoGame(bytes);
            return what.empty() ? 0 : fail(command, 1, "refused: " + game + " is " + what + "; nothing was changed");
        case OpenResult::Missing: return fail(command, 2, "cannot find " + game + ": " + error);
        case OpenResult::InUse:
            // The running tool holds its own file as the running game does.
            if (readFile(game, bytes, error) && !(what = whatIsNoGame(bytes)).empty())
                return fail(command, 1, "refused: " + game + " is " + what + "; nothing was changed");
            return fail(command, 2, game + " is in use (is the game running?): close it and try again; nothing was changed");
        case OpenResult::Unreadable: break;
    }
    return fail(command, 2, "cannot open " + game + " for writing: " + error + "; nothing was changed");
}

std::string besideGame(const std::string& game, const std::string& name) {
    const std::size_t separator = game.find_last_of(kSeparators);
    const std::string folder = separator == std::string::npos ? std::string() : game.substr(0, separator + 1);
    std::string path = folder + name;
#if !defined(_WIN32)
    if (!fileExists(path)) {
        const std::filesystem::path found = findIgnoringCase(pathOf(folder.empty() ? "." : folder), name);
        if (!found.empty()) path = folder + textOf(found.filename());
    }
#endif
    return path;
}

std::string backupOf(const std::string& game) {
    const std::size_t separator = game.find_last_of(kSeparators);
    return besideGame(game, (separator == std::string::npos ? game : game.substr(separator + 1)) + kBackupSuffix);
}

void afterStep(int step) {
    const char* stop = std::getenv("TAMRIX_TEST_STOP_AFTER_STEP");
    if (stop && std::atoi(stop) == step) {
        std::fflush(stdout);
        std::_Exit(99);
    }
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
                   "sample Tamrix.ini where there is none. On an installed game it replaces a Tamrix.dll that "
                   "differs from the one given (an upgrade), says from which version to which and keeps the one it "
                   "replaces as Tamrix.dll.VERSION.tamrix-backup; it puts an older Tamrix.dll in place of a newer one "
                   "only when named with --dll. Exit status: 0 "
                   "installed (or already), 1 refused (the file is unchanged), 2 a file cannot be read or written "
                   "(the game running, say).",
                   options, runInstall)
        ->add_option("--dll", options.dll, "the Tamrix.dll to install (default: the one beside tamrix)");
    addGameCommand(app, "uninstall",
                   "Gives back GAME.exe as it was before install, byte for byte, or with the changes made to it "
                   "since install kept where they leave what install wrote alone (else it refuses), and removes the "
                   "Tamrix.dll that install copied, unless another executable of the folder imports it (it says "
                   "which); Tamrix.ini and the date folders stay. Exit status: 0 done (or "
                   "not installed), 1 refused, 2 a file cannot be read or written.",
                   options, runUninstall);
}

