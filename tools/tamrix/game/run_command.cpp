// tamrix run: the game started with the module loaded, its file unchanged.
#include "game/game_command.h"

#include <memory>

#include "system/launch.h"
#include "pe/module_import.h"

namespace {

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
        dll = besideGame(options.game, kModuleFileName);
        if (!fileExists(dll)) dll = inFolder(toolFolder(), kModuleFileName);
    }
    const std::string fullDll = fullPathOf(dll);
    Bytes dllBytes;
    if (!installed && (!fileExists(dll) || fullDll.empty()))
        return fail(command, 2, "the module would not load: Tamrix.dll not found beside " + options.game +
                                    " or beside tamrix.exe; name it with --dll FILE");
    if (!installed && (!readFile(fullDll, dllBytes, error) || !checkModuleFile(dllBytes, error)))
        return fail(command, 2, "the module would not load: " + dll + ": " + error);
    return launchWithModule(options.game, check.image.imageBase, installed ? std::string(kModuleFileName) : fullDll,
                            installed, options.arguments);
#endif
}

// run takes everything after its own options for the game's: its usage
// line says so, as the library knows of no such argument.
class RunUsage : public CLI::Formatter {
public:
    std::string make_usage(const CLI::App* app, std::string name) const override {
        std::string usage = CLI::Formatter::make_usage(app, name);
        return usage.insert(usage.find_last_not_of('\n') + 1, " GAME.exe [ARGS...]");
    }
};

}  // namespace

void addRunCommand(CLI::App& app) {
    static GameOptions options;
    // Everything after GAME.exe is the game's: the parser stops at it.
    CLI::App* run = app.add_subcommand(
        "run",
        "tamrix run [--dll FILE] GAME.exe [ARGS...]: starts GAME.exe in its folder with the module loaded and the "
        "file unchanged, passes every argument after GAME.exe on to it (a \"--\" right after GAME.exe is "
        "dropped), and exits with the game's exit status; 2 when the module did not load (tamrix.exe only).");
    run->add_option("--dll", options.dll,
                    "the Tamrix.dll to load (default: the one beside the game, else the one beside tamrix)");
    run->prefix_command();
    run->formatter(std::make_shared<RunUsage>());
    run->callback([run] {
        const std::vector<std::string> rest = run->remaining();
        if (rest.empty()) throw CLI::RequiredError("GAME.exe");
        if (rest.front().size() > 1 && rest.front()[0] == '-')
            throw CLI::ValidationError("unknown option " + rest.front() + " (run's options go before GAME.exe)");
        options.game = rest.front();
        options.arguments.assign(rest.begin() + (rest.size() > 1 && rest[1] == "--" ? 2 : 1), rest.end());
        std::exit(runRun(options));
    });
}
