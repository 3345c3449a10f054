/*
 * Serves a user who started the tool without a command prompt: it shows the state of the game,
 * offers a step that fits, and on Windows holds the console window open until a key is pressed.
 * offerOnDoubleClick picks a folder, prints its status and passes the result to offerStep. That
 * either asks one question and runs install or uninstall on a yes, or prints what can be done by
 * hand. The status it returns goes back to the caller once the closing text is out.
 */
#include "game/double_click.h"

#if defined(_WIN32)
#include <conio.h>
#include <windows.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>

#include "game/game_check.h"
#include "game/game_command.h"
#include "game/report_place.h"
#include "game/status_command.h"
#include "system/shell_words.h"
#include "system/utf8_paths.h"

namespace {

// A full path with one kind of separator, as cmd and a shortcut take it
// (Wine gives a Unix path with '/').
std::string windowsPath(const std::string& path) {
    // With an error code absolute does not throw; on failure the path is used as given, and its
    // separators are still turned.
    std::error_code error;
    std::string full = textOf(std::filesystem::absolute(pathOf(path), error));
    if (error) full = path;
    for (char& c : full)
        if (c == '/') c = '\\';
    return full;
}

// The answer to a question whose default is yes or no: y, n, or Enter for
// the default; other keys are asked again.
bool ask(const std::string& question, bool yes) {
    std::printf("\n%s %s ", question.c_str(), yes ? "[Y/n]" : "[y/N]");
    std::fflush(stdout);
#if defined(_WIN32)
    for (;;) {
        // _getch returns at the key press, without Enter and without showing the key, so the
        // answer is printed here.
        const int key = _getch();
        if (key == 'y' || key == 'Y' || key == 'n' || key == 'N' || key == '\r' || key == '\n') {
            const bool answer = key == '\r' || key == '\n' ? yes : key == 'y' || key == 'Y';
            std::printf("%s\n\n", answer ? "y" : "n");
            std::fflush(stdout);
            return answer;
        }
    }
#else
    // Without the console key input the answer is no, even where the default is yes, so no step is
    // taken.
    return false;
#endif
}

// The folder to look at: the tool's own, or the one above where only that
// one holds an executable that fits.
std::string gameFolder() {
    // The tool's own folder wins as soon as one executable in it fits, even if several do. The
    // folder above is tried only when none does, and comparing it with own covers a folder that
    // has none above.
    const std::string own = toolFolder();
    if (folderExecutables(own).fitting != 0) return own;
    const std::string above = folderOf(own);
    return above != own && folderExecutables(above).fitting != 0 ? above : own;
}

// The one step that fits what status found; its exit status, or status's
// where none is taken.
int offerStep(const GameStatus& status, const std::string& folder) {
    const std::string name = textOf(pathOf(status.game).filename());
    GameOptions options;
    options.game = status.game;  // options.dll stays empty: the Tamrix.dll beside the tool
    if (status.game.empty()) {
        const FolderExecutables found = folderExecutables(folder);
        if (found.fitting <= 1) {
            std::printf("\nNothing to install: no executable in this folder is the host build the module fits. "
                        "Unpack the zip into\nthe game's folder, beside its executable, and start tamrix.exe there.\n");
            return status.exitStatus;
        }
        // Full paths, so that the command works in any folder the prompt is in.
        const auto command = [](const char* step, const std::string& game) {
            return shellCommand({windowsPath(inFolder(toolFolder(), "tamrix.exe")), step, windowsPath(game)});
        };
        bool anyInstalled = false;
        // Counts only executables that fit; one that imports the module but has a reason against
        // it does not change which list is printed.
        for (const FolderExecutable& executable : found.executables)
            anyInstalled = anyInstalled || (executable.reason.empty() && executable.importsModule);
        if (!anyInstalled) {
            std::printf("\nNothing to install: more than one executable here fits. Open a command prompt and run,\n"
                        "for the one you play:\n");
            for (const FolderExecutable& executable : found.executables)
                if (executable.reason.empty()) std::printf("  %s\n", command("install", executable.path).c_str());
            return status.exitStatus;
        }
        // Each with the step that fits it: install, the module put back
        // where it will not start, or uninstall.
        std::printf("\nNothing done: more than one executable here fits. Open a command prompt and run, for the "
                    "one you mean:\n");
        // Asked once, since the executables of a folder share the one module beside them.
        const bool starts = whyNotStarting(found.module).empty();
        for (const FolderExecutable& executable : found.executables) {
            if (!executable.reason.empty()) continue;
            const std::string name = textOf(pathOf(executable.path).filename());
            // The order matters. Only an executable with no trace of the module gets the install
            // line; one that is Absent by state yet imports the module falls to the next branch
            // with the unrecognised ones. What is left is Installed, and starts decides between
            // putting the module back and uninstalling.
            if (executable.state == ModuleImport::Absent && !executable.importsModule)
                std::printf("  %s is not installed; to install it:\n    %s\n", name.c_str(),
                            command("install", executable.path).c_str());
            else if (executable.state != ModuleImport::Installed)
                std::printf("  %s imports Tamrix.dll, put there by another tool; tamrix leaves it alone\n",
                            name.c_str());
            else if (!starts)
                std::printf("  %s is installed but will not start; to put the module back:\n    %s\n", name.c_str(),
                            command("install", executable.path).c_str());
            else
                std::printf("  %s is installed; to take the module out:\n    %s\n", name.c_str(),
                            command("uninstall", executable.path).c_str());
        }
        return status.exitStatus;
    }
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
                        windowsPath(inFolder(toolFolder(), "tamrix.exe")).c_str(), windowsPath(status.game).c_str());
        return status.exitStatus;
    }
    // An update only to a newer version; a missing or broken one is put back.
    const ModuleFile tools = readModuleFile(inFolder(toolFolder(), kModuleFileName));
    const ModuleFile& beside = status.moduleBeside;
    const auto versionOf = [](const ModuleFile& file) {
        return file.versioned ? "version " + versionText(file.version) : std::string("a build without a version");
    };
    // Offered only when the tool has a readable module of its own. A missing or broken one beside
    // the game is replaced whatever its version, and the question then names no "from" version.
    // Otherwise the game's must be strictly older, so an equal or newer one is never overwritten
    // here.
    if (tools.state == ModuleFile::State::Module &&
        (beside.state != ModuleFile::State::Module || releaseOf(beside) < releaseOf(tools))) {
        const std::string from = beside.state == ModuleFile::State::Module ? " from " + versionOf(beside) : "";
        return ask("Update the Tamrix.dll beside " + name + from + " to the one beside tamrix.exe, " +
                       versionOf(tools) + "?",
                   true)
                   ? runInstall(options)
                   : status.exitStatus;
    }
    // The hash compares contents, so a different build of the same version is also reported here
    // as not newer.
    if (tools.state == ModuleFile::State::Module && tools.sha256 != beside.sha256)
        std::printf("\nTamrix is installed in %s, with a Tamrix.dll of %s; the one beside tamrix.exe, %s, is not\n"
                    "newer, so it is not offered.", name.c_str(), versionOf(beside).c_str(), versionOf(tools).c_str());
    else
        std::printf("\nTamrix is installed in %s, with the Tamrix.dll of this tool.", name.c_str());
    // Enter means no here, unlike the install and update questions, so a stray key press does not
    // remove the module.
    return ask("Uninstall?", false) ? runUninstall(options) : status.exitStatus;
}

}  // namespace

bool startedByDoubleClick() {
#if defined(_WIN32)
    DWORD processes[2];
    // The call returns how many processes share the console. Started from a prompt, the shell
    // counts too and gives 2 or more; a count of 1 means the console was opened for this process.
    // Room for two is enough, because a larger count is still returned when the array is too
    // small. A failure gives 0 and so false.
    return GetConsoleProcessList(processes, 2) == 1;
#else
    return false;
#endif
}

int offerOnDoubleClick() {
    const std::string folder = gameFolder();
    const int status = offerStep(showStatus(folder), folder);
    std::printf("\nIf the game crashes with Tamrix, %s (tamrix status says whose code it was, and which file holds "
                "it: Tamrix.log, or TamrixCrash.log once the game has started again).\n",
                whatToSend("the file that holds the crash").c_str());
    std::printf("\ntamrix is a command-line tool as well: in a command prompt, tamrix --help lists its commands.\n"
                "Press a key to close this window.\n");
    std::fflush(stdout);
#if defined(_WIN32)
    // The window closes when its last process ends, so without this wait the text above would
    // vanish unread.
    _getch();
#endif
    return status;
}
