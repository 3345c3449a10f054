// Loads SharesLibgcc.dll (and so libgcc_s_dw2-1.dll), then Tamrix.dll into
// the stand-in host with Log 2, and frees it again: attach_calls.sh runs it
// under Wine's relay trace and reads the calls made from Tamrix.dll's code.
// Prints the range of Tamrix.dll's image and the thread that loads and frees
// it, as the trace writes them.
#include <cstdio>

#include "win32/stand_in_host.h"

int main() {
    if (LoadLibraryA(TAMRIX_SHARES_LIBGCC_PATH) == nullptr || GetModuleHandleA("libgcc_s_dw2-1.dll") == nullptr) {
        std::printf("SharesLibgcc.dll or libgcc_s_dw2-1.dll not loaded, error %lu\n", GetLastError());
        return 1;
    }
    prepareStandInHost();
    if (!writeTamrixIni("[System]\r\nLog=2\r\n")) return 1;
    HMODULE module = loadTamrix();
    if (module == nullptr) {
        std::printf("Tamrix.dll not loaded, error %lu\n", GetLastError());
        return 1;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(module)->e_lfanew);
    std::printf("tamrix %08x %08x %04lx\n", static_cast<unsigned>(base),
                static_cast<unsigned>(base + nt->OptionalHeader.SizeOfImage), GetCurrentThreadId());
    std::fflush(stdout);
    const bool freed = FreeLibrary(module);
    writeTamrixIni("");
    return freed ? 0 : 1;
}
