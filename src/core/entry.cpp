// The DLL's entry point and version query.
#include <windows.h>

#include "core/exports.h"
#include "core/startup.h"
#include "platform/folders.h"

// A FreeLibrary (no reserved pointer) stops the watcher of the date
// directories, whose thread would otherwise run on in unmapped code; at
// process exit the thread is gone already.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) initializePlugin();
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) platformStopFolderWatcher();
    return TRUE;
}
