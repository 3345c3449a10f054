// ForeignResources.dll: another module with a version resource that it can
// protect itself, as protector, copy-protection and overlay modules protect
// their own pages. The tests load copies of it before Tamrix.dll.
#include <windows.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

// Gives the pages of this module's resources the protection asked for;
// false when it has none or the kernel refuses.
extern "C" __declspec(dllexport) BOOL protectResources(DWORD protection) {
    const auto* base = reinterpret_cast<const BYTE*>(&__ImageBase);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + __ImageBase.e_lfanew);
    const IMAGE_DATA_DIRECTORY& resources = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    DWORD was = 0;
    return resources.VirtualAddress != 0 &&
           VirtualProtect(const_cast<BYTE*>(base) + resources.VirtualAddress, resources.Size, protection, &was);
}
