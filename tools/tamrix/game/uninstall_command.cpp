// tamrix uninstall: the executable given back as it was before install,
// keeping what was changed in it since. Its steps, each of which a second
// run picks up where a killed one stopped: 1 the Tamrix.dll install copied
// removed (while the executable still records that it did), 2 the
// executable, 3 the backup and the record of the DLL.
#include "game/game_command.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "pe/copied_module.h"
#include "game/game_check.h"
#include "pe/module_import.h"
#include "pe/sha256.h"
#include "system/shell_words.h"
#include "system/utf8_paths.h"
#include "system/windows_names.h"

namespace {

// "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// The Tamrix.dll.VERSION.tamrix-backup files updates left beside the game,
// in listing order.
std::vector<std::string> replacedModules(const std::string& game) {
    const std::string prefix = std::string(kModuleFileName) + ".";
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(pathOf(folderOf(game)), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = textOf(it->path().filename());
        if (name.size() > prefix.size() + std::strlen(kBackupSuffix) &&
            sameIgnoringCase(name.substr(0, prefix.size()), prefix) &&
            sameIgnoringCase(name.substr(name.size() - std::strlen(kBackupSuffix)), kBackupSuffix))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), listedBefore);
    for (std::string& name : names) name = besideGame(game, name);
    return names;
}

// What of the player's data stays beside the game, when there is any, and
// the Tamrix.dll files updates replaced.
void sayKept(const char* command, const std::string& game) {
    const std::string settings = besideGame(game, kSettingsFileName), dates = besideGame(game, "date");
    std::error_code ignored;
    const bool hasSettings = fileExists(settings), hasDates = std::filesystem::is_directory(pathOf(dates), ignored);
    if (hasSettings || hasDates)
        say(command, "kept " + (hasSettings ? settings : "") + (hasSettings && hasDates ? " and " : "") +
                         (hasDates ? "the date folders in " + dates : ""));
    const std::vector<std::string> replaced = replacedModules(game);
    if (!replaced.empty())
        say(command, "kept " + listed(replaced) + ": the Tamrix.dll" + (replaced.size() == 1 ? "" : "s") +
                         " that updates replaced; delete " + (replaced.size() == 1 ? "it" : "them") +
                         " yourself if you no longer want " + (replaced.size() == 1 ? "it" : "them"));
}

// What uninstall does with the Tamrix.dll beside the game.
enum class DllFate { None, Unreadable, Remove, KeepReplaced, KeepUnrecorded, KeepNeeded };

// The DLL is removed only when install copied it and it is still that file,
// by the SHA-256 install recorded. Install records the DLL it copies for
// the first executable of the folder it installs; a second one installed
// beside it finds the DLL there, so the record, not its own flag, says
// whether install copied it.
DllFate dllFate(const InstallRecord& record, const std::string& dll, const std::string& recordPath, Bytes& dllBytes,
                std::string& error) {
    const bool flagged = (record.flags & kRecordCopiedModuleFile) != 0;
    if ((!flagged && !fileExists(recordPath)) || !fileExists(dll)) return DllFate::None;
    if (!readFile(dll, dllBytes, error)) return error = "cannot read " + dll + ": " + error, DllFate::Unreadable;
    Bytes recorded;
    std::array<std::uint8_t, 32> copied{};
    std::string ignored;
    if (!readFile(recordPath, recorded, ignored) || !parseCopiedModuleRecord(recorded, copied))
        return flagged ? DllFate::KeepUnrecorded : DllFate::None;
    if (sha256(dllBytes.data(), dllBytes.size()) == copied) return DllFate::Remove;
    return flagged ? DllFate::KeepReplaced : DllFate::None;
}

// The names of the other executables of the game's folder that import
// Tamrix.dll (by install, by hand, by an earlier release), which would not
// start without it.
std::vector<std::string> othersImportingModule(const std::string& game) {
    std::vector<FolderExecutable> executables;
    std::string ignored;
    const std::string own = textOf(pathOf(game).filename());
    std::vector<std::string> others;
    if (!readFolderExecutables(folderOf(game), executables, ignored)) return others;
    for (const FolderExecutable& executable : executables) {
        const std::string name = textOf(pathOf(executable.path).filename());
        if (executable.importsModule && !sameIgnoringCase(name, own)) others.push_back(name);
    }
    return others;
}

}  // namespace

int runUninstall(const GameOptions& options) {
    const char* command = "uninstall";
    const std::string& game = options.game;
    HeldFile held(game);
    Bytes installed;
    if (const int status = holdGame(command, game, held, installed)) return status;
    const ExecutableCheck check = checkExecutable(installed);
    if (!check.isPe) return fail(command, 1, "refused: " + game + " is " + check.error);
    const ModuleImportStatus status = moduleImportStatus(installed, check);
    const std::string backup = backupOf(game);
    Bytes backupBytes;
    std::string error, refusal;
    const bool backupRead = fileExists(backup) && readFile(backup, backupBytes, error);
    if (status.state == ModuleImport::Absent) {
        // A backup of this very file is what an uninstall stopped before its
        // last step (or an install before its second) leaves.
        // What a killed run leaves, unless the DLL it records is another executable's.
        if (const std::string record = besideGame(game, kCopiedModuleRecordName);
            fileExists(record) && othersImportingModule(game).empty())
            removeFile(record, refusal);
        if (backupRead && backupBytes == installed && removeFile(backup, error))
            say(command, "not installed: " + game + " does not load Tamrix.dll; removed " + backup +
                             ", a copy of it left by an earlier run");
        else
            say(command, "not installed: " + game + " does not load Tamrix.dll; nothing changed");
        return 0;
    }
    if (status.state == ModuleImport::Unrecognised)
        return fail(command, 1, "refused: " + status.reason + "; " + game + " is unchanged");

    // Never the backup over a changed file: what install added is taken out
    // of the file as it is, keeping what was changed in it since.
    Bytes result;
    bool keptChanges = false;
    if (!giveBackModuleImport(installed, result, keptChanges, refusal))
        return fail(command, 1, "refused: " + refusal + "; " + game + " is unchanged");

    const std::string dll = besideGame(game, kModuleFileName), dllRecord = besideGame(game, kCopiedModuleRecordName);
    Bytes dllBytes;
    DllFate fate = dllFate(status.record, dll, dllRecord, dllBytes, error);
    const std::vector<std::string> needing =
        fate == DllFate::Remove ? othersImportingModule(game) : std::vector<std::string>();
    if (!needing.empty()) fate = DllFate::KeepNeeded;
    const bool removeDll = fate == DllFate::Remove;
    if (fate == DllFate::Unreadable || (removeDll && !removeFile(dll, error)))
        return fail(command, 2, error + "; " + game + " is unchanged");
    afterStep(1);
    held.release();
    if (!replaceFile(game, result, error)) {
        // The executable still imports the DLL: it goes back, or the game would not start.
        std::string ignored;
        const bool dllBack = !removeDll || replaceFile(dll, dllBytes, ignored);
        return fail(command, 2, error + "; " + game + " is unchanged" +
                                    (dllBack ? std::string()
                                             : ", but " + dll + " is gone and the game does not start without it: " +
                                               toolCommand({"install", game}) + " puts it back"));
    }
    afterStep(2);
    if (keptChanges)
        say(command, game + " no longer loads Tamrix.dll; the changes made to it since install are kept (it is "
                            "not the original of the backup)");
    else
        say(command, game + " is the original again (the SHA-256 install recorded)");
    if (removeDll) say(command, "removed " + dll + ", which install copied");
    if (fate == DllFate::KeepNeeded)
        say(command, "kept " + dll + ", which install copied: " + listed(needing) + " in this folder import" +
                         (needing.size() == 1 ? "s" : "") +
                         " it too and would not start without it; tamrix uninstall removes it once no other "
                         "executable here imports it");
    if (fate == DllFate::None && !(status.record.flags & kRecordCopiedModuleFile) && fileExists(dll))
        say(command, "kept " + dll + ": install did not copy it (a Tamrix.dll was there before)");
    if (fate == DllFate::KeepReplaced)
        say(command, "kept " + dll + ": it is not the Tamrix.dll install copied (its SHA-256 differs from the one "
                                     "install recorded: replaced since); delete it yourself if you no longer want it");
    if (fate == DllFate::KeepUnrecorded)
        say(command, "kept " + dll + ": install copied a Tamrix.dll, but no record of its SHA-256 reads (" +
                         dllRecord + "; an earlier release kept none), so this may be another; delete it yourself "
                         "if you no longer want it");

    const bool backupIsOriginal =
        backupRead && sha256(backupBytes.data(), backupBytes.size()) == status.record.originalSha256;
    if (!fileExists(backup)) {
        // nothing to keep or remove
    } else if (!backupIsOriginal) {
        say(command, "kept " + backup + ": it is not the original install kept (changed or replaced since)");
    } else if (keptChanges) {
        say(command, "kept " + backup + ": the executable as it was before install, without the changes made since");
    } else if (removeFile(backup, error)) {
        say(command, "removed " + backup);
    } else {
        say(command, error + ": delete it yourself; it is a copy of " + game);
    }
    // The record stays with the DLL another executable keeps.
    if (fate != DllFate::KeepNeeded && fileExists(dllRecord) && !removeFile(dllRecord, error)) say(command, error);
    afterStep(3);
    sayKept(command, game);
    return 0;
}
