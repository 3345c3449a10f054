// The DLL on a processor without SSE2: start-up does not run (its first
// double would fault), nothing is patched, and Tamrix.log says why in the
// start-up report's first two lines. Everything here runs before the check
// has said yes, so it is all compiled without SSE2 and calls only the
// kernel's functions and the C runtime's formatting of integers.
#include <windows.h>

#include <cstdio>

#include "platform/processor.h"
#include "platform/sse2_check.h"
#include "tamrix_version.h"

namespace {

// A test switch: with TAMRIX_TEST_NO_SSE2=1 in the environment the module
// takes the processor for one without SSE2.
TAMRIX_WITHOUT_SSE2 bool noSse2Forced() {
    char value[4];
    return GetEnvironmentVariableA("TAMRIX_TEST_NO_SSE2", value, sizeof value) == 1 && value[0] == '1';
}

}  // namespace

TAMRIX_WITHOUT_SSE2 bool platformProcessorFits() { return !noSse2Forced() && processorHasSse2(); }

// As with any start-up, [System] Log=0 writes no Tamrix.log.
TAMRIX_WITHOUT_SSE2 void platformReportNoSse2() {
    if (GetPrivateProfileIntA("System", "Log", 1, ".\\Tamrix.ini") == 0) return;
    SYSTEMTIME now;
    GetLocalTime(&now);
    char executable[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, executable, sizeof executable);
    char text[MAX_PATH + 320];
    const int length = _snprintf(
        text, sizeof text,
        "Tamrix %s %04u-%02u-%02u %02u:%02u:%02u %s pid %lu start-up 0 ms\r\n"
        "host: this processor has no SSE2, which the module needs (a Pentium 4, an Athlon 64 or later); "
        "nothing patched\r\n",
        TAMRIX_FILE_VERSION, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, executable,
        GetCurrentProcessId());
    if (length <= 0 || static_cast<unsigned>(length) >= sizeof text) return;
    const HANDLE log = CreateFileA("Tamrix.log", GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(log, text, static_cast<DWORD>(length), &written, nullptr);
    CloseHandle(log);
}
