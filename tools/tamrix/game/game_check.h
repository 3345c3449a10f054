// What an executable needs to start with the module, as host and status
// tell it: install's verdict on the file, and the Tamrix.dll beside it,
// which an installed game imports and cannot start without.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pe/version_resource.h"
#include "pe/host_build.h"
#include "pe/module_import.h"

struct InstallVerdict {
    bool installs = false;    // install would add the module
    std::string refusal;      // why not
    bool runWorks = false;    // run loads the module where install refuses (the file fits)
};
// For an executable that is not installed: what install would do with it.
InstallVerdict installVerdict(const Bytes& bytes, const ExecutableCheck& check);

struct ModuleFile {
    enum class State { Missing, Unreadable, NotModule, Module } state = State::Missing;
    std::string path;
    std::string reason;  // why it cannot be read or is not the module
    bool versioned = false;
    FileVersion version{};
    std::array<std::uint8_t, 32> sha256{};
};
// Where a Tamrix.dll stands among releases: one without a version resource
// (a build older than 1.163) comes before any that has one.
FileVersion releaseOf(const ModuleFile& file);
FileVersion releaseOf(const Bytes& dll);

// The Tamrix.dll at path: missing, unreadable, something else, or the
// module with its file version where it has one.
ModuleFile readModuleFile(const std::string& path);

// An executable of a game's folder, as status's view of the folder and
// uninstall read it.
struct FolderExecutable {
    std::string path;
    std::string reason;             // empty when it fits the host build, else why not
    bool importsModule = false;     // Tamrix.dll among its imports, however it came there
    ModuleImport state = ModuleImport::Absent;
};
// Every .exe of FOLDER that is a file, in the order Windows lists them,
// each read whole; false, with the system's error, when the folder cannot
// be listed.
bool readFolderExecutables(const std::string& folder, std::vector<FolderExecutable>& found, std::string& error);

// Why an executable that imports Tamrix.dll would not start with DLL beside
// it ("Tamrix.dll is missing", ...); empty when it would.
std::string whyNotStarting(const ModuleFile& dll);
