// Debian's static threads library (winpthreads) calls GetTickCount64
// through its import pointer, __imp__GetTickCount64@0, in the waits of its
// mutexes, condition variables and semaphores (misc.c's
// _pthread_wait_for_single_object and _pthread_wait_for_multiple_objects):
// an import that Windows XP's KERNEL32 lacks. The link map shows what brings
// it in: libstdc++'s guard of function-local statics (guard.o) needs the
// library's condition variables (cond.o), which need misc.o. This definition of the
// pointer, in an object the tool is linked from, comes before the import
// library's, so that tamrix.exe imports no GetTickCount64 and the library
// calls tickCount64, which takes GetTickCount64 where Windows has it.
#include "system/later_windows.h"

extern "C" {
extern unsigned long long(WINAPI* const tickCount64Import)() __asm__("__imp__GetTickCount64@0");
unsigned long long(WINAPI* const tickCount64Import)() = tickCount64;
}
