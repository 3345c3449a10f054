// tamrix.exe's entry point: on a processor without SSE2 (a Pentium III, an
// Athlon XP), for which the tool's arithmetic is compiled, it says so in
// one line and exits with status 2 before any of that code runs, the C
// runtime's start-up and static constructors included; elsewhere it goes on
// to the runtime's start-up. Compiled without SSE2, as the check is.
#include <windows.h>

#include "platform/sse2_check.h"

extern "C" int mainCRTStartup();

namespace {

// A test switch: with TAMRIX_TEST_NO_SSE2=1 in the environment the tool
// takes the processor for one without SSE2.
TAMRIX_WITHOUT_SSE2 bool noSse2Forced() {
    char value[4];
    return GetEnvironmentVariableA("TAMRIX_TEST_NO_SSE2", value, sizeof value) == 1 && value[0] == '1';
}

}  // namespace

extern "C" TAMRIX_WITHOUT_SSE2 int tamrixEntry() {
    if (noSse2Forced() || !processorHasSse2()) {
        static const char kLine[] =
            "tamrix: this processor has no SSE2, which tamrix and Tamrix.dll need (a Pentium 4, an Athlon 64 or "
            "later)\r\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), kLine, sizeof kLine - 1, &written, nullptr);
        ExitProcess(2);
    }
    return mainCRTStartup();
}
