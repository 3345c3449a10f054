// The module's import added to a host executable, and taken out again.
//
// Install leaves the host's import address table where it is (the module
// writes two of its slots): it appends one section, ".tamrix", which holds a
// record of everything install changed, a copy of the host's import
// descriptors followed by Tamrix.dll's (importing getVersion by name), and
// that descriptor's name and address tables. The import directory points at
// the copy, the bound-import directory is cleared, and the section count,
// the image size and the checksum are updated. Uninstall undoes exactly that
// and checks the result against the original's SHA-256 in the record.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "pe/host_build.h"
#include "pe/pe_file.h"

constexpr const char* kModuleSectionName = ".tamrix";
constexpr std::uint32_t kRecordCopiedModuleFile = 1;  // install put Tamrix.dll beside the executable

struct InstallRecord {
    std::uint32_t flags = 0;
    std::uint32_t originalFileSize = 0, originalChecksum = 0, originalSizeOfImage = 0;
    std::uint16_t originalSectionCount = 0;
    PeDirectory originalImports, originalBoundImports;
    std::array<std::uint8_t, 32> originalSha256{};
    std::array<std::uint8_t, kSectionHeaderSize> originalHeaderSlot{};  // where the section's header went
};

enum class ModuleImport {
    Absent,        // the file as the host build ships
    Installed,     // by install, and the record reads back
    Unrecognised,  // Tamrix.dll imported, or a ".tamrix" section, some other way
};

struct ModuleImportStatus {
    ModuleImport state = ModuleImport::Absent;
    std::string reason;  // when unrecognised
    InstallRecord record;
};
ModuleImportStatus moduleImportStatus(const Bytes& bytes, const ExecutableCheck& check);

// The installed file made from the original; false, with the refusal, when
// the original is not the host build, is already changed, carries data after
// its last section or has no room for one more section header.
bool addModuleImport(const Bytes& original, std::uint32_t flags, Bytes& installed, std::string& refusal);

// The original given back from an installed file; false, with the refusal,
// when the file is not installed or no longer gives back the original.
bool removeModuleImport(const Bytes& installed, Bytes& original, std::string& refusal);

// What uninstall writes for an installed file. As install wrote it (or with
// only its checksum changed since): the original, checked against the
// record's SHA-256. Changed since in bytes that install did not write (a
// game patch, an edit of the game's data): the file without the module's
// section, the changes kept (keptChanges), with a checksum made right.
// False, with the refusal, when the changes touch what install wrote (its
// section, its import tables, the header fields it set) or the file no
// longer takes install's section at all.
bool giveBackModuleImport(const Bytes& installed, Bytes& result, bool& keptChanges, std::string& refusal);

// The module's import tables after a copy of the host's import descriptors
// (descriptors: whole 20-byte descriptors), laid out to lie at rva: those
// descriptors, Tamrix.dll's (named moduleName, importing getVersion by
// name), the empty one that ends the list, then its lookup and address
// tables, the hint/name entry and the module's name, each NUL-terminated.
Bytes moduleImportTables(const Bytes& descriptors, std::uint32_t rva, const std::string& moduleName);

// The import descriptors of an image up to where the Windows loader stops
// (the first whose name or address table is 0), each read by readDescriptor
// (index, 20 bytes); false when one cannot be read or there is no end.
bool collectImportDescriptors(const std::function<bool(std::uint32_t, std::uint8_t*)>& readDescriptor,
                              Bytes& descriptors);
