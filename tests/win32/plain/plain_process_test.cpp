// Tamrix.dll loaded into an ordinary Windows program: the program's own
// image sits at the host's base address but is far smaller than the host's,
// so start-up must read its settings and write nothing into the process, and
// its report must say so.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Host addresses that start-up writes when it takes the process for the host.
const std::uint32_t kHostWriteSites[] = {0x491FD9, 0x4068C2, 0x4037D6, 0x403808, 0x49368A, 0x564E20, 0x4178C7,
                                         0x46F77F, 0x4664CD, 0x564DED, 0x4664F5, 0x4664C1, 0x5078A7, 0x507AD2,
                                         0x50798D, 0x564DFA, 0x4AC3EE, 0x403632, 0x4479DA, 0x44880E, 0x4478B7,
                                         0x45254C, 0x45B342, 0x460EEE, 0x46C2E6, 0x492AD4, 0x492A5F, 0x5A5920,
                                         0x897524, 0x89753C};

// The bytes at addr, or an empty vector when that memory cannot be read.
std::vector<unsigned char> bytesAt(std::uint32_t addr, std::size_t length) {
    MEMORY_BASIC_INFORMATION info;
    void* p = reinterpret_cast<void*>(std::uintptr_t{addr});
    if (VirtualQuery(p, &info, sizeof info) == 0 || info.State != MEM_COMMIT ||
        (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0)
        return {};
    const auto* b = static_cast<const unsigned char*>(p);
    return std::vector<unsigned char>(b, b + length);
}

TEST(PlainProcess, StartUpReadsSettingsAndWritesNothing) {
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)), 0x400000u);
    std::FILE* file = std::fopen("Tamrix.ini", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("[Engine]\r\nType=4\r\nB=33\r\n[Gun]\r\nTamrixDT=30\r\n", file);
    std::fclose(file);

    std::vector<std::vector<unsigned char>> before;
    for (std::uint32_t site : kHostWriteSites) before.push_back(bytesAt(site, 32));

    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    std::remove("Tamrix.ini");
    ASSERT_NE(module, nullptr) << GetLastError();

    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(bytesAt(kHostWriteSites[i], 32), before[i]) << "at 0x" << std::hex << kHostWriteSites[i];
    EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(GetProcAddress(module, "engine_type")), 4u);
    EXPECT_EQ(*reinterpret_cast<std::uint32_t*>(GetProcAddress(module, "stationary_constant")), 33u);
    auto getVersion = reinterpret_cast<int(__stdcall*)()>(GetProcAddress(module, "getVersion"));
    EXPECT_EQ(getVersion(), 1163);
    FreeLibrary(module);
}

// Its report says why nothing was written, and has no line of a patch group
// or an import slot.
TEST(PlainProcess, TheReportSaysTheProcessIsNotTheHost) {
    std::remove("Tamrix.ini");
    std::remove("Tamrix.log");
    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    ASSERT_NE(module, nullptr) << GetLastError();
    FreeLibrary(module);
    std::FILE* file = std::fopen("Tamrix.log", "rb");
    ASSERT_NE(file, nullptr);
    std::string text;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    std::fclose(file);
    std::remove("Tamrix.log");

    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(GetModuleHandleA(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(reinterpret_cast<const char*>(dos) + dos->e_lfanew);
    char size[16];
    std::snprintf(size, sizeof size, "0x%lX", static_cast<unsigned long>(nt->OptionalHeader.SizeOfImage));
    EXPECT_NE(text.find("\r\nhost: does not fit: an image of " + std::string(size) +
                        " bytes, too small to span the addresses up to 0x89753F; nothing patched\r\n"),
              std::string::npos)
        << text;
    for (const char* word : {"\r\npatched: ", "\r\nnot patched: ", "\r\nfailed: ", "\r\nslot: "})
        EXPECT_EQ(text.find(word), std::string::npos) << word << " in\n" << text;
    EXPECT_NE(text.find("\r\nsetting: [System] Log=1 (default)\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nmodule: plain_process_tests.exe "), std::string::npos);
}

// With Log 1 it installs no crash handler either: the filter on top after
// the load is the program's own, and a fault the program catches leaves no
// block in the log.
LONG WINAPI programsFilter(EXCEPTION_POINTERS*) { return EXCEPTION_CONTINUE_SEARCH; }

TEST(PlainProcess, NoCrashHandlerIsInstalled) {
    std::remove("Tamrix.log");
    std::FILE* file = std::fopen("Tamrix.ini", "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("[System]\r\nLog=1\r\n", file);
    std::fclose(file);
    const LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(programsFilter);
    HMODULE module = LoadLibraryA(TAMRIX_DLL_PATH);
    std::remove("Tamrix.ini");
    ASSERT_NE(module, nullptr) << GetLastError();
    const LPTOP_LEVEL_EXCEPTION_FILTER top = SetUnhandledExceptionFilter(before);
    EXPECT_EQ(top, programsFilter);
    FreeLibrary(module);
}

}  // namespace
