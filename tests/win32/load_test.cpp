#include "win32/dll_support.h"

TEST(DllLoad, GetVersionAnswersThroughTheExport) {
    HMODULE module = loadTamrix();
    ASSERT_NE(module, nullptr);
    auto getVersion = tamrixFunction<int(__stdcall*)()>(module, "getVersion");
    EXPECT_EQ(getVersion(), 1163);
    FreeLibrary(module);
}
