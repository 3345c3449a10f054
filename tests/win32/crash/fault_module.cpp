// Another module of the game's process with a fault of its own, and a file
// version for the crash report to name (fault_module.rc).
#include <windows.h>

extern "C" __declspec(dllexport) void faultInOtherModule() {
    *static_cast<volatile int*>(nullptr) = 1;
}
