// tamrix uninstall: the executable given back byte for byte.
#include "game/game_command.h"

#include "game/module_import.h"
#include "game/sha256.h"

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
