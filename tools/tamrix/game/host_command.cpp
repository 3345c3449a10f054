// tamrix host: whether an executable is the host build, whether it loads the
// module, and what install would make of it.
#include "game/game_command.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "game/game_check.h"
#include "pe/host_build.h"
#include "pe/module_import.h"
#include "pe/sha256.h"
#include "system/shell_words.h"
#include "system/utf8_paths.h"
#include "host/addresses.h"

namespace {

// An installed game imports the Tamrix.dll beside it: without that file the
// loader refuses to start the game at all. Returns the exit status.
int sayModuleBeside(const std::string& game) {
    const ModuleFile dll = readModuleFile(besideGame(game, kModuleFileName));
    if (dll.state == ModuleFile::State::Module) {
        std::printf("%s beside it: %s.\n", dll.path.c_str(),
                    dll.versioned ? ("version " + versionText(dll.version)).c_str() : "no version resource");
        return 0;
    }
    const std::string what = dll.state == ModuleFile::State::Missing ? dll.path + " is missing"
                             : dll.state == ModuleFile::State::Unreadable
                                 ? dll.path + " cannot be read (" + dll.reason + ")"
                                 : dll.path + " is not Tamrix.dll (" + dll.reason + ")";
    std::error_code error;
    const bool folder = std::filesystem::is_directory(pathOf(dll.path), error);
    std::printf("But %s: the game will not start (Windows refuses a program whose imports it cannot load).\n"
                "%sut it back with: %s\nor take the module out with: %s\n",
                what.c_str(), folder ? "Move that folder away, then p" : "P", toolCommand({"install", game}).c_str(),
                toolCommand({"uninstall", game}).c_str());
    return 1;
}

}  // namespace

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
                    "nothing. tamrix install refuses it.\n", check.host.reason.c_str());
        return 1;
    }
    std::printf("Fits: the host build the module is made for (a 32-bit image at %s spanning the host's addresses; "
                "KERNEL32.dll's FindFirstFileA and CreateFileA in the slots at %s and %s).\n",
                hex32(kHostImageBase).c_str(), hex32(kHostFindFirstFileSlot).c_str(), hex32(kHostCreateFileSlot).c_str());
    if (status.state == ModuleImport::Installed) {
        std::printf("Tamrix.dll is in its imports (by tamrix install); the original's SHA-256 is %s.\n",
                    hexDigest(status.record.originalSha256).c_str());
        return sayModuleBeside(options.game);
    }
    if (status.state == ModuleImport::Unrecognised)
        std::printf("Tamrix.dll: %s.\n", status.reason.c_str());
    else
        std::printf("Tamrix.dll is not in its imports.\n");
    const InstallVerdict verdict = installVerdict(bytes, check);
    if (verdict.installs)
        std::printf("tamrix install would add it.\n");
    else if (verdict.runWorks)
        std::printf("tamrix install refuses it: %s.\nWhat works instead: %s starts the game with the module "
                    "loaded and the file unchanged (tamrix.exe).\n",
                    verdict.refusal.c_str(), toolCommand({"run", options.game}).c_str());
    else
        std::printf("tamrix install refuses it: %s.\n", verdict.refusal.c_str());
    return 0;
}
