/*
 * Thin Win32 wrappers that read an integer setting, write and flush code in a process, and
 * describe the main executable from its own headers, with failures reduced to false or an all-zero
 * result.
 */
#include <windows.h>

#include "platform/platform.h"
#include "platform/report.h"

// The result is unsigned, so a negative default comes back wrapped: -1 returns as 0xFFFFFFFF.
std::uint32_t platformProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                                 const char* fileName) {
    return GetPrivateProfileIntA(section, key, defaultValue, fileName);
}

ProcessHandle platformCurrentProcess() { return GetCurrentProcess(); }

bool platformWriteMemory(ProcessHandle process, HostAddr addr, const void* bytes, std::uint32_t length) {
    SIZE_T written = 0;
    return WriteProcessMemory(process, reinterpret_cast<void*>(static_cast<std::uintptr_t>(addr)), bytes, length,
                              &written) != 0;
}

// Belongs after platformWriteMemory has changed instructions, so that the processor does not run
// stale ones.
bool platformFlushCode(ProcessHandle process, HostAddr addr, std::uint32_t length) {
    return FlushInstructionCache(process, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(addr)),
                                 length) != 0;
}

MainImage platformMainImage() {
    // Stays all zero on every early return; the fields are set only once both headers have passed.
    MainImage image{0, 0, 0};
    const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
    if (base == nullptr) return image;
    // The headers are the executable's: copied by reads that cannot fault.
    IMAGE_DOS_HEADER dos;
    if (!platformCopyReadable(base, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return image;
    IMAGE_NT_HEADERS32 nt;
    // e_lfanew is used only after the DOS signature matched; the optional header's magic rejects a
    // 64-bit image, whose fields are laid out differently.
    if (!platformCopyReadable(base + dos.e_lfanew, &nt, sizeof nt) || nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        return image;
    image.base = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(base));
    image.machine = nt.FileHeader.Machine;
    image.imageSize = nt.OptionalHeader.SizeOfImage;
    return image;
}
