// A second plug-in of the kind players combine with the module: in its own
// start-up it hooks the host's CreateFileA import slot, keeps what the slot
// held, and passes every call on to that after noting the path. Loaded into
// the stand-in host before Tamrix.dll, it shows whether the module's routed
// calls still reach an earlier hook of the same slot.
#include <windows.h>

#include <cstring>

#include "host/addresses.h"

namespace {

using CreateFileFn = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

CreateFileFn held = nullptr;
constexpr int kKept = 64;
char seen[kKept][MAX_PATH];
LONG calls = 0;

CreateFileFn* slot() { return reinterpret_cast<CreateFileFn*>(std::uintptr_t{kHostCreateFileSlot}); }

HANDLE WINAPI hookedCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                DWORD disposition, DWORD flags, HANDLE templateFile) {
    const LONG at = InterlockedIncrement(&calls) - 1;
    if (at < kKept) {
        std::strncpy(seen[at], name != nullptr ? name : "", MAX_PATH - 1);
        seen[at][MAX_PATH - 1] = '\0';
    }
    return held(name, access, share, security, disposition, flags, templateFile);
}

}  // namespace

// The number of calls the hook has seen, and the path of one of the first 64.
extern "C" __declspec(dllexport) int slotHookCalls() { return static_cast<int>(calls); }
extern "C" __declspec(dllexport) const char* slotHookPath(int at) { return at >= 0 && at < kKept ? seen[at] : ""; }
extern "C" __declspec(dllexport) void slotHookForget() { calls = 0; }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH && GetModuleHandleA(nullptr) == reinterpret_cast<HMODULE>(0x400000)) {
        held = *slot();
        *slot() = hookedCreateFileA;
    }
    return TRUE;
}
