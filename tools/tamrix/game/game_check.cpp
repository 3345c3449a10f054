#include "game/game_check.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "system/files.h"
#include "pe/module_import.h"
#include "pe/sha256.h"
#include "system/utf8_paths.h"
#include "system/windows_names.h"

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

bool readFolderExecutables(const std::string& folder, std::vector<FolderExecutable>& found, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code listing;
    std::vector<std::string> names;
    for (fs::directory_iterator it(pathOf(folder), listing), end; !listing && it != end; it.increment(listing)) {
        const std::string name = textOf(it->path().filename());
        std::error_code ignored;
        if (name.size() > 4 && sameIgnoringCase(name.substr(name.size() - 4), ".exe") && !it->is_directory(ignored))
            names.push_back(name);
    }
    if (listing) return error = listing.message(), false;
    std::sort(names.begin(), names.end(), listedBefore);
    found.clear();
    for (const std::string& name : names) {
        FolderExecutable executable;
        executable.path = inFolder(folder, name.c_str());
        Bytes bytes;
        if (readFile(executable.path, bytes, executable.reason)) {
            const ExecutableCheck check = checkExecutable(bytes);
            executable.reason = !check.isPe ? check.error : check.host.fits ? std::string() : check.host.reason;
            executable.importsModule = check.isPe && check.host.importsModule;
            if (check.isPe) executable.state = moduleImportStatus(bytes, check).state;
        } else {
            executable.reason = "cannot be read: " + executable.reason;
        }
        found.push_back(executable);
    }
    return true;
}

std::string whyNotStarting(const ModuleFile& dll) {
    switch (dll.state) {
        case ModuleFile::State::Missing: return dll.path + " is missing";
        case ModuleFile::State::Unreadable: return dll.path + " cannot be read (" + dll.reason + ")";
        case ModuleFile::State::NotModule: return dll.path + " is not Tamrix.dll (" + dll.reason + ")";
        case ModuleFile::State::Module: break;
    }
    return "";
}
