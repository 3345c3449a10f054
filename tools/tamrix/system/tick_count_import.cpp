// Debian's static threads library (winpthreads, which libstdc++'s guard of
// function-local statics and std::thread bring in) calls GetTickCount64
// through its import pointer, __imp__GetTickCount64@0, in its timed waits:
// an import that Windows XP's KERNEL32 lacks. This definition of the
// pointer, in an object the tool is linked from, comes before the import
// library's, so that tamrix.exe imports no GetTickCount64 and the library
// calls tickCount64, which takes GetTickCount64 where Windows has it.
#include "system/later_windows.h"

extern "C" {
extern unsigned long long(WINAPI* const tickCount64Import)() __asm__("__imp__GetTickCount64@0");
unsigned long long(WINAPI* const tickCount64Import)() = tickCount64;
}
