#include "pe/host_build.h"

#include "host/addresses.h"

namespace {

struct SlotImport {
    HostAddr slot;
    const char* function;
};
constexpr SlotImport kSlotImports[] = {
    {kHostFindFirstFileSlot, "FindFirstFileA"},
    {kHostCreateFileSlot, "CreateFileA"},
};

std::string whatSlotHolds(const std::vector<ImportedModule>& imports, std::uint32_t slotRva, bool& isKernelFunction,
                          const char* wanted) {
    for (const ImportedModule& module : imports)
        for (const ImportedFunction& function : module.functions) {
            if (function.slotRva != slotRva) continue;
            isKernelFunction = sameModuleName(module.name, "KERNEL32.dll") && !function.byOrdinal &&
                               function.name == wanted;
            return function.byOrdinal ? module.name + "'s ordinal " + std::to_string(function.ordinal)
                                      : module.name + "'s " + function.name;
        }
    isKernelFunction = false;
    return "no import";
}

}  // namespace

HostBuildCheck checkHostBuild(const PeImage& image, const std::vector<ImportedModule>& imports) {
    HostBuildCheck check;
    for (const ImportedModule& module : imports)
        if (sameModuleName(module.name, kModuleFileName)) check.importsModule = true;
    if (image.pe32Plus) return check.reason = "it is a 64-bit (PE32+) image; the host is a 32-bit program", check;
    if (image.machine != kMachineI386)
        return check.reason = "its machine type is " + hex32(image.machine) + ", not 32-bit x86 (0x14C)", check;
    if (image.imageBase != kHostImageBase)
        return check.reason = "its image base is " + hex32(image.imageBase) + ", the host's is " +
                              hex32(kHostImageBase), check;
    if (std::uint64_t{image.imageBase} + image.sizeOfImage < kHostWritesEnd)
        return check.reason = "its image ends at " + hex32(image.imageBase + image.sizeOfImage) +
                              ", before the host's import slots (up to " + hex32(kHostWritesEnd) + ")", check;
    for (const SlotImport& slot : kSlotImports) {
        bool isKernelFunction = false;
        const std::string holds = whatSlotHolds(imports, slot.slot - image.imageBase, isKernelFunction, slot.function);
        if (!isKernelFunction)
            return check.reason = "the import slot at " + hex32(slot.slot) + " holds " + holds + ", not KERNEL32.dll's " +
                                  slot.function, check;
    }
    check.fits = true;
    return check;
}

ExecutableCheck checkExecutable(const Bytes& bytes) {
    ExecutableCheck check;
    if (!parsePe(bytes, check.image, check.error)) return check;
    check.isPe = true;
    std::string importError;
    if (!check.image.pe32Plus && !readImports(bytes, check.image, check.imports, importError)) {
        check.host.reason = importError;
        return check;
    }
    check.host = checkHostBuild(check.image, check.imports);
    std::uint16_t characteristics = 0;
    if (readU16(bytes, check.image.ntOffset + 22, characteristics) && (characteristics & kDllCharacteristic)) {
        check.isDll = true;
        check.host.fits = false;
        check.host.reason = "it is a DLL, not a program; the host is the game's executable";
    }
    return check;
}

bool checkModuleFile(const Bytes& bytes, std::string& reason) {
    PeImage image;
    std::uint16_t characteristics = 0;
    if (!parsePe(bytes, image, reason)) return false;
    if (image.pe32Plus || image.machine != kMachineI386 || !readU16(bytes, image.ntOffset + 22, characteristics) ||
        !(characteristics & kDllCharacteristic))
        return reason = "not a 32-bit Windows DLL", false;
    std::vector<std::string> names;
    if (!readExportNames(bytes, image, names, reason)) return false;
    for (const std::string& name : names)
        if (name == "getVersion") return true;
    return reason = "it exports no getVersion (it is not Tamrix.dll)", false;
}
