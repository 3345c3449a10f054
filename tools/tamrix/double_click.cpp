/*
 * Guides someone who started the tool without a command prompt: it picks the game's folder, shows
 * the status, offers the one step that fits and, on Windows, waits for a key so that the text can
 * be read before the window closes. Install, update and uninstall each run only after a yes. The
 * exit status is that of the step taken, or the status's own where none is.
 */
#include "double_click.h"

#if defined(_WIN32)
#include <conio.h>
#include <windows.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/game_command.h"
#include "game/status_command.h"
#include "game/utf8_paths.h"

namespace {

// The answer to a question whose default is yes or no: y, n, or Enter for
// the default; other keys are asked again.
bool ask(const std::string& question, bool yes) {
    std::printf("\n%s %s ", question.c_str(), yes ? "[Y/n]" : "[y/N]");
    std::fflush(stdout);
#if defined(_WIN32)
    for (;;) {
        // _getch neither waits for Enter nor echoes the key, which is why the answer is printed
        // below.
        const int key = _getch();
        if (key == 'y' || key == 'Y' || key == 'n' || key == 'N' || key == '\r' || key == '\n') {
            const bool answer = key == '\r' || key == '\n' ? yes : key == 'y' || key == 'Y';
            std::printf("%s\n\n", answer ? "y" : "n");
            std::fflush(stdout);
            return answer;
        }
    }
#else
    // No key is read here, so even a question whose default is yes counts as declined and nothing
    // is changed.
    return false;
#endif
}

// The folder to look at: the tool's own, or the one above where only that
// one holds an executable that fits.
std::string gameFolder() {
    const std::string own = toolFolder();
    if (folderExecutables(own).fitting != 0) return own;
    const std::string above = folderOf(own);
    // The tool's own folder is also the answer where neither folder fits, or where there is none
    // above it.
    return above != own && folderExecutables(above).fitting != 0 ? above : own;
}

// The one step that fits what status found; its exit status, or status's
// where none is taken.
int offerStep(const GameStatus& status, const std::string& folder) {
    const std::string name = textOf(pathOf(status.game).filename());
    GameOptions options;
    options.game = status.game;  // options.dll stays empty: the Tamrix.dll beside the tool
    if (status.game.empty()) {
        std::printf("\nNothing to install: %s\n",
                    folderExecutables(folder).fitting > 1
                        ? "more than one executable here fits. Open a command prompt in this folder and run\n"
                          "  tamrix install GAME.exe\nfor the one you play."
                        : "no executable in this folder is the host build the module fits. Unpack the zip into\n"
                          "the game's folder, beside its executable, and start tamrix.exe there.");
        return status.exitStatus;
    }
    // The order matters: once this state and Absent have returned, the code below takes the module
    // as installed, and its update and uninstall questions rely on that.
    if (status.state == ModuleImport::Unrecognised) {
        std::printf("\nNothing to do: %s was changed by another tool, and install and uninstall leave it alone.\n"
                    "Give back the file that tool changed, then start tamrix.exe again.\n", name.c_str());
        return status.exitStatus;
    }
    if (status.state == ModuleImport::Absent) {
        if (status.verdict.installs)
            return ask("Install Tamrix into " + name + "?", true) ? runInstall(options) : status.exitStatus;
        std::printf("\nInstall refuses %s: %s.\n", name.c_str(), status.verdict.refusal.c_str());
        if (status.verdict.runWorks)
            std::printf("Start the game with the module by tamrix run instead: make a shortcut to\n"
                        "  \"%s\" run \"%s\"\nand start the game by it.\n",
                        inFolder(toolFolder(), "tamrix.exe").c_str(), status.game.c_str());
        return status.exitStatus;
    }
    const ModuleFile tools = readModuleFile(inFolder(toolFolder(), kModuleFileName));
    // The hashes decide, not the versions: two files of the same version but different bytes still
    // bring up the update question, as does a file beside the game that is not a module.
    if (tools.state == ModuleFile::State::Module &&
        (status.moduleBeside.state != ModuleFile::State::Module || tools.sha256 != status.moduleBeside.sha256)) {
        const std::string version = tools.versioned ? " version " + versionText(tools.version) : std::string();
        return ask("Update the Tamrix.dll beside " + name + " to the one beside tamrix.exe" + version + "?", true)
                   ? runInstall(options)
                   : status.exitStatus;
    }
    std::printf("\nTamrix is installed in %s, with the Tamrix.dll of this tool.", name.c_str());
    // Enter declines here, unlike at the install and update questions, so accepting defaults never
    // removes the module.
    return ask("Uninstall?", false) ? runUninstall(options) : status.exitStatus;
}

}  // namespace

bool startedByDoubleClick() {
#if defined(_WIN32)
    DWORD processes[2];
    // The call returns how many processes share the console, even when they outnumber the array.
    // The tool alone gives 1, a shell that started it makes at least 2, and a failed call gives 0,
    // which also counts as no double click.
    return GetConsoleProcessList(processes, 2) == 1;
#else
    return false;
#endif
}

int offerOnDoubleClick() {
    const std::string folder = gameFolder();
    const int status = offerStep(showStatus(folder), folder);
    std::printf("\ntamrix is a command-line tool as well: in a command prompt, tamrix --help lists its commands.\n"
                "Press a key to close this window.\n");
    std::fflush(stdout);
#if defined(_WIN32)
    _getch();
#endif
    return status;
}
