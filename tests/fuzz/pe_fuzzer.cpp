// libFuzzer target of the executable reader and writer: any bytes, or the
// host-like fixture with bytes changed, through the host check, the module check, the version
// resource, install and uninstall. Whatever the input, nothing reads outside it; whatever
// install accepts, uninstall gives back byte for byte and a second install
// finds installed. Input:
//   byte 0     bit 0: the rest changes the fixture; else the rest is the file
//   then, on the fixture, groups of 3 bytes: a 16-bit little-endian offset
//   (past the end: the file grows to it) and the byte written there
#include <cstddef>
#include <cstdint>
#include <string>

#include "pe/host_build.h"
#include "pe/module_import.h"
#include "pe/version_resource.h"
#include "tool/pe/pe_fixture.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Bytes file;
    std::string refusal;
    if (data[0] & 1) {
        file = hostLikeExecutable();
        for (std::size_t i = 1; i + 3 <= size; i += 3) {
            const std::size_t offset = data[i] | data[i + 1] << 8;
            if (offset >= file.size()) file.resize(offset + 1, 0);
            file[offset] = data[i + 2];
        }
    } else {
        file.assign(data + 1, data + size);
    }

    const ExecutableCheck executable = checkExecutable(file);
    FileVersion version{};
    if (executable.isPe) {
        moduleImportStatus(file, executable);
        readFileVersion(file, executable.image, version, refusal);
    }
    checkModuleFile(file, refusal);
    Bytes back;
    bool keptChanges = false;
    removeModuleImport(file, back, refusal);
    giveBackModuleImport(file, back, keptChanges, refusal);

    Bytes installed;
    if (!addModuleImport(file, kRecordCopiedModuleFile, installed, refusal)) return 0;
    const ExecutableCheck after = checkExecutable(installed);
    check(after.isPe && after.host.fits && after.host.importsModule);
    check(moduleImportStatus(installed, after).state == ModuleImport::Installed);
    check(after.image.checksum == peChecksum(installed, after.image.checksumOffset()));
    Bytes twice;
    check(!addModuleImport(installed, 0, twice, refusal) && refusal == "already installed");
    check(removeModuleImport(installed, back, refusal) && back == file);
    check(giveBackModuleImport(installed, back, keptChanges, refusal) && back == file && !keptChanges);
    return 0;
}
