// tamrix host: whether an executable is the host build, and whether it loads the module.
#include "game/game_command.h"

#include <cstdio>

#include "game/host_build.h"
#include "game/module_import.h"
#include "game/sha256.h"
#include "host/addresses.h"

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
