// tamrix install: the module added to the executable's imports, with a backup.
#include "game/game_command.h"

#include "game/module_import.h"

namespace {

// Puts a copy of source at path, unless the same bytes are there already.
bool placeFile(const std::string& path, const Bytes& bytes, bool& placed, std::string& error) {
    Bytes there;
    std::string ignored;
    placed = !(fileExists(path) && readFile(path, there, ignored) && there == bytes);
    return !placed || replaceFile(path, bytes, error);
}

}  // namespace

int runInstall(const GameOptions& options) {
    const char* command = "install";
    HeldFile held(options.game);
    Bytes original;
    if (const int status = holdGame(command, options.game, held, original)) return status;
    const ExecutableCheck check = checkExecutable(original);
    const std::string folder = folderOf(options.game);
    const std::string dllTarget = inFolder(folder, kModuleFileName);
    if (check.isPe && check.host.fits && moduleImportStatus(original, check).state == ModuleImport::Installed) {
        if (fileExists(dllTarget)) {
            say(command, "already installed: " + options.game + " loads Tamrix.dll; nothing changed");
            return 0;
        }
        // Without the DLL it imports, the game would not start at all.
        std::string dllSource, error;
        Bytes dll;
        if (!moduleSource(options.dll, dllSource, dll, error) || !replaceFile(dllTarget, dll, error))
            return fail(command, 2, "already installed, but " + dllTarget + " is missing and " + error);
        say(command, "already installed: " + options.game + " loads Tamrix.dll; copied the missing " + dllTarget +
                         " from " + dllSource);
        return 0;
    }
    const bool dllWasThere = fileExists(dllTarget);
    Bytes installed;
    std::string refusal;
    if (!addModuleImport(original, dllWasThere ? 0 : kRecordCopiedModuleFile, installed, refusal))
        return fail(command, 1, "refused: " + refusal + "; " + options.game + " is unchanged");

    std::string dllSource, error;
    Bytes dll;
    if (!moduleSource(options.dll, dllSource, dll, error)) return fail(command, 2, error + "; nothing was changed");

    // The backup first, never overwritten: one already there must be this file.
    const std::string backup = options.game + kBackupSuffix;
    Bytes earlier;
    if (fileExists(backup)) {
        if (!readFile(backup, earlier, error)) return fail(command, 2, "cannot read " + backup + ": " + error);
        if (earlier != original)
            return fail(command, 1, "refused: " + backup + " already exists and is not a copy of " + options.game +
                                        "; move it away first; " + options.game + " is unchanged");
    } else if (!replaceFile(backup, original, error)) {
        return fail(command, 2, error + "; nothing was changed");
    }

    // The module before the executable that needs it.
    bool dllPlaced = false;
    if (!placeFile(dllTarget, dll, dllPlaced, error)) return fail(command, 2, error + "; " + options.game + " is unchanged");
    held.release();
    if (!replaceFile(options.game, installed, error)) {
        std::string ignored;
        if (!dllWasThere) removeFile(dllTarget, ignored);
        return fail(command, 2, error + "; " + options.game + " is unchanged");
    }
    say(command, options.game + " now loads Tamrix.dll at start-up; the original is kept as " + backup);
    if (dllPlaced) say(command, (dllWasThere ? "updated " : "copied ") + dllTarget + " from " + dllSource);

    const std::string settings = inFolder(folder, kSettingsFileName);
    const std::string sample = inFolder(toolFolder(), kSettingsFileName);
    Bytes sampleBytes;
    if (fileExists(settings)) {
        say(command, "kept your " + settings);
    } else if (!readFile(sample, sampleBytes, error) || !replaceFile(settings, sampleBytes, error)) {
        say(command, "no sample Tamrix.ini copied (" + error + "); without one every setting takes its default");
    } else {
        say(command, "copied the sample " + settings + " (every setting at its default)");
    }
    return 0;
}
