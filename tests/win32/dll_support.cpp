/*
 * Loads the DLL and looks up exports; a failure is recorded without ending the test, so callers
 * can receive null.
 */
#include "win32/dll_support.h"

HMODULE loadTamrix() {
    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    EXPECT_NE(module, nullptr) << "cannot load " << TAMRIX_DLL_PATH << ", error " << GetLastError();
    return module;
}

void* tamrixExport(HMODULE module, const char* name) {
    // After a failed load the lookup is skipped and reported as a missing export.
    void* address = module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
    EXPECT_NE(address, nullptr) << "no export " << name;
    return address;
}
