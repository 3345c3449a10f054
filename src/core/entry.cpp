// The DLL's entry point and version query.
#include <windows.h>

#include "core/exports.h"
#include "core/startup.h"
#include "platform/crash.h"
#include "platform/folders.h"
#include "platform/processor.h"
#include "platform/report.h"
#include "platform/sse2_check.h"

// On a processor without SSE2 start-up does not run at all: its arithmetic
// would fault at the first double, so the module patches nothing, and
// Tamrix.log says why; DllMain itself is compiled without SSE2.
//
// A FreeLibrary (no reserved pointer) stops the watcher of the date
// directories, whose thread would otherwise run on in unmapped code; at
// process exit the thread is gone already. It also closes a request log
// kept open, so that a later load can make Tamrix.log anew.
extern "C" TAMRIX_WITHOUT_SSE2 BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH && !platformProcessorFits()) {
        platformReportNoSse2();
        return TRUE;
    }
    if (reason == DLL_PROCESS_ATTACH) {
        platformChooseIndexLock();
        startPlugin();
    }
    if (reason == DLL_THREAD_DETACH) platformCrashThreadEnding();
    // A crash block still waiting is written before the log closes: the game
    // went on after its fault.
    if (reason == DLL_PROCESS_DETACH) platformRemoveCrashReport(reserved != nullptr);
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        platformStopFolderWatcher();
        platformLogClose();
    }
    return TRUE;
}
