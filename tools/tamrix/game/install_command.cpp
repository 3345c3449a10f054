// tamrix install: the module added to the executable's imports, with a
// backup; on an installed game, the Tamrix.dll beside it brought up to the
// one given. Its steps, each of which a second run picks up where a killed
// one stopped: 1 the backup, 2 the executable, 3 Tamrix.dll (the one it
// replaces kept beside it, and the record of the one install copied), 4 the
// sample Tamrix.ini. The executable goes before the DLL, so that the record
// of whether install put the DLL there is written before any DLL is.
#include "game/game_command.h"

#include "pe/copied_module.h"
#include "game/game_check.h"
#include "pe/module_import.h"
#include "pe/sha256.h"
#include "pe/version_resource.h"
#include "system/shell_words.h"

namespace {

// "version 1.163", or where a file reads no version, why not.
std::string versionOf(const Bytes& dll) {
    FileVersion version{};
    std::string error;
    if (!readFileVersion(dll, version, error)) return "no version (" + error + ")";
    return "version " + versionText(version);
}

// What replacing one Tamrix.dll by another changes: from which version to
// which, by their SHA-256 where those are the same.
std::string fromTo(const Bytes& before, const Bytes& after) {
    std::string from = versionOf(before), to = versionOf(after);
    if (from == to) {
        from += " (SHA-256 " + sha256Hex(before.data(), before.size()).substr(0, 16) + "...)";
        to += " (SHA-256 " + sha256Hex(after.data(), after.size()).substr(0, 16) + "...)";
    }
    return "from " + from + " to " + to;
}

// The Tamrix.dll that an update replaces, kept beside it under its version
// ("Tamrix.dll.1.163.tamrix-backup"), never over another file: a backup of
// that name holding other bytes gets the SHA-256's first digits as well.
bool keepReplaced(const std::string& dllPath, const Bytes& replaced, std::string& kept, std::string& error) {
    FileVersion version{};
    std::string ignored;
    const std::string stem =
        dllPath + (readFileVersion(replaced, version, ignored) ? "." + versionText(version) : std::string());
    const std::string digits = sha256Hex(replaced.data(), replaced.size()).substr(0, 8);
    for (const std::string& name : {stem + kBackupSuffix, stem + "-" + digits + kBackupSuffix}) {
        Bytes there;
        kept = name;
        if (!fileExists(name)) return replaceFile(name, replaced, error);
        if (readFile(name, there, error) && there == replaced) return true;
    }
    return error = "cannot keep the Tamrix.dll it replaces: " + kept + " is another file", false;
}

}  // namespace

int runInstall(const GameOptions& options) {
    const char* command = "install";
    const std::string& game = options.game;
    HeldFile held(game);
    Bytes original;
    if (const int status = holdGame(command, game, held, original)) return status;
    const ExecutableCheck check = checkExecutable(original);
    const ModuleImportStatus imported = check.isPe && check.host.fits ? moduleImportStatus(original, check)
                                                                      : ModuleImportStatus{};
    const bool wasInstalled = imported.state == ModuleImport::Installed;
    const std::string dllTarget = besideGame(game, kModuleFileName);
    const bool dllWasThere = fileExists(dllTarget);
    Bytes installed;
    std::string refusal, error;
    if (!wasInstalled && !addModuleImport(original, dllWasThere ? 0 : kRecordCopiedModuleFile, installed, refusal))
        return fail(command, 1, "refused: " + refusal + "; " + game + " is unchanged");

    std::string dllSource;
    Bytes dll;
    if (!moduleSource(options.dll, dllSource, dll, error)) {
        // On an installed game with its DLL there is nothing to do without another.
        if (wasInstalled && dllWasThere && options.dll.empty()) {
            say(command, "already installed: " + game + " loads Tamrix.dll; nothing changed");
            return 0;
        }
        if (wasInstalled)
            return fail(command, 2, "already installed, but " + dllTarget + " is missing (the game does not start "
                                    "without it) and " + error);
        return fail(command, 2, error + "; nothing was changed");
    }

    // The DLL beside the game, read before anything changes: never an older
    // one in its place unless the player names it.
    Bytes there;
    const bool readThere = dllWasThere && readFile(dllTarget, there, error);
    const bool same = readThere && there == dll;
    std::string ignored;
    if (readThere && !same && options.dll.empty() && checkModuleFile(there, ignored) &&
        releaseOf(dll) < releaseOf(there))
        return fail(command, 1, "refused: " + dllTarget + " is " + versionOf(there) + ", newer than " + dllSource +
                                    " (" + versionOf(dll) + "); to put the older one in its place, name it with "
                                    "--dll " + dllSource + "; " + (wasInstalled ? game + " is installed as it was"
                                                                               : "nothing was changed"));

    // The backup first, never overwritten: one already there must be this file.
    const std::string backup = backupOf(game);
    bool madeBackup = false;
    if (!wasInstalled) {
        Bytes earlier;
        if (fileExists(backup)) {
            if (!readFile(backup, earlier, error)) return fail(command, 2, "cannot read " + backup + ": " + error);
            if (earlier != original)
                return fail(command, 1, "refused: " + backup + " already exists and is not a copy of " + game +
                                            "; move it away first; " + game + " is unchanged");
        } else if (!replaceFile(backup, original, error)) {
            return fail(command, 2, error + "; nothing was changed");
        } else {
            madeBackup = true;
        }
        afterStep(1);
        held.release();
        if (!replaceFile(game, installed, error)) {
            if (madeBackup) removeFile(backup, ignored);
            return fail(command, 2, error + "; " + game + " is unchanged");
        }
        afterStep(2);
    }

    // The DLL the executable imports, the one given where it differs, the
    // one it replaces kept.
    std::string kept;
    if (!same && !((!readThere || keepReplaced(dllTarget, there, kept, error)) && replaceFile(dllTarget, dll, error))) {
        if (wasInstalled) return fail(command, 2, error + "; " + game + " is installed as it was");
        // Without its DLL the game would not start: the executable goes back.
        const bool back = putBack(game, original, madeBackup ? backup : std::string(), ignored);
        return fail(command, 2,
                    error + (back ? "; nothing was changed"
                                  : "; " + game + " now needs it: run " + toolCommand({"install", game}) + " or " +
                                        toolCommand({"uninstall", game}) + " again"));
    }
    // What uninstall may remove: the DLL install put there, by its SHA-256;
    // and after an update, the one that replaced it, whichever executable
    // of the folder install copied the first one for.
    const std::string record = besideGame(game, kCopiedModuleRecordName);
    Bytes recorded;
    std::array<std::uint8_t, 32> recordedSha{};
    const bool replacedCopied = readThere && readFile(record, recorded, ignored) &&
                                parseCopiedModuleRecord(recorded, recordedSha) &&
                                recordedSha == sha256(there.data(), there.size());
    const bool copiedByInstall =
        (wasInstalled ? (imported.record.flags & kRecordCopiedModuleFile) != 0 : !dllWasThere) || replacedCopied;
    const Bytes recordBytes = copiedModuleRecord(sha256(dll.data(), dll.size()));
    const bool recordWritten = !copiedByInstall || (readFile(record, recorded, ignored) && recorded == recordBytes) ||
                               replaceFile(record, recordBytes, error);
    afterStep(3);
    // Said once the DLL is there too: a failed copy above puts the executable back.
    if (!wasInstalled) say(command, game + " now loads Tamrix.dll at start-up; the original is kept as " + backup);
    const std::string already = wasInstalled ? "already installed: " + game + " loads Tamrix.dll; " : "";
    if (same)
        say(command, already + (wasInstalled ? "nothing changed" : "kept " + dllTarget + ", the same file"));
    else if (readThere && checkModuleFile(there, ignored) && releaseOf(dll) < releaseOf(there))
        say(command, already + "replaced " + dllTarget + ", " + versionOf(there) + ", by an older one, " +
                         versionOf(dll) + " (" + dllSource + ", named with --dll); the newer one is kept as " + kept);
    else if (readThere)
        say(command, already + "updated " + dllTarget + " " + fromTo(there, dll) + " (from " + dllSource +
                         "); the one it replaced is kept as " + kept);
    else
        say(command, already + "copied " + (wasInstalled ? "the missing " : "") + dllTarget + " from " + dllSource);

    if (!recordWritten)
        say(command, "could not record which Tamrix.dll it copied (" + error + "); tamrix uninstall will leave " +
                         dllTarget + " in place");

    // The sample settings only where there are none.
    const std::string settings = besideGame(game, kSettingsFileName);
    const std::string sample = inFolder(toolFolder(), kSettingsFileName);
    Bytes sampleBytes;
    if (fileExists(settings)) {
        // The sample an earlier install copied (for another executable of
        // the folder, say) is no player's own.
        Bytes current;
        const bool isSample = readFile(sample, sampleBytes, ignored) && readFile(settings, current, ignored) &&
                              current == sampleBytes;
        if (!wasInstalled)
            say(command, isSample ? "kept " + settings + ", the sample Tamrix.ini as install copies it (every "
                                    "setting at its default)"
                                  : "kept your " + settings);
    } else if (!readFile(sample, sampleBytes, error) || !replaceFile(settings, sampleBytes, error)) {
        say(command, "no sample Tamrix.ini copied (" + error + "); without one every setting takes its default");
    } else {
        say(command, "copied the sample " + settings + " (every setting at its default)");
    }
    afterStep(4);
    return 0;
}
