#include "game/game_check.h"

#include "system/files.h"
#include "pe/module_import.h"
#include "pe/sha256.h"

InstallVerdict installVerdict(const Bytes& bytes, const ExecutableCheck& check) {
    InstallVerdict verdict;
    Bytes installed;
    verdict.installs = addModuleImport(bytes, 0, installed, verdict.refusal);
    // run needs the host build only: it changes the image in memory, never the file.
    verdict.runWorks = !verdict.installs && check.isPe && check.host.fits &&
                       moduleImportStatus(bytes, check).state == ModuleImport::Absent;
    return verdict;
}

ModuleFile readModuleFile(const std::string& path) {
    ModuleFile file;
    file.path = path;
    if (!fileExists(path)) return file;
    Bytes bytes;
    if (!readFile(path, bytes, file.reason)) return file.state = ModuleFile::State::Unreadable, file;
    if (!checkModuleFile(bytes, file.reason)) return file.state = ModuleFile::State::NotModule, file;
    file.state = ModuleFile::State::Module;
    file.sha256 = sha256(bytes.data(), bytes.size());
    std::string ignored;
    file.versioned = readFileVersion(bytes, file.version, ignored);
    return file;
}

FileVersion releaseOf(const ModuleFile& file) { return file.versioned ? file.version : FileVersion{}; }

FileVersion releaseOf(const Bytes& dll) {
    FileVersion version{};
    std::string ignored;
    return readFileVersion(dll, version, ignored) ? version : FileVersion{};
}
