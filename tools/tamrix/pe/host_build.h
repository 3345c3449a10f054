// Whether an executable is the host build that the module's fixed addresses
// fit: a 32-bit image based at the host's base whose image spans every
// address the module writes, with KERNEL32.dll's FindFirstFileA and
// CreateFileA in the two import slots that the module takes over.
#pragma once

#include <string>
#include <vector>

#include "pe/pe_file.h"

constexpr const char* kModuleFileName = "Tamrix.dll";

struct HostBuildCheck {
    bool fits = false;
    std::string reason;          // why not, when it does not fit
    bool importsModule = false;  // Tamrix.dll is among its imports
};

HostBuildCheck checkHostBuild(const PeImage& image, const std::vector<ImportedModule>& imports);

// Reads the file's headers and imports and checks them: false (with the
// reason) when it is not a PE file at all; otherwise the check's verdict.
struct ExecutableCheck {
    bool isPe = false;
    std::string error;  // when it is not a PE file
    bool isDll = false;
    PeImage image;
    std::vector<ImportedModule> imports;
    HostBuildCheck host;
};
ExecutableCheck checkExecutable(const Bytes& bytes);

// Whether a file is the module: a 32-bit Windows DLL exporting getVersion.
// False, with the reason, when not.
bool checkModuleFile(const Bytes& bytes, std::string& reason);
