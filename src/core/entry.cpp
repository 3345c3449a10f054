// The DLL's entry point and version query.
#include <windows.h>

#include "core/exports.h"
#include "core/startup.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) initializePlugin();
    return TRUE;
}
