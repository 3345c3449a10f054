// Modules loaded before Tamrix.dll that protect their own resource pages:
// no access, a guard page, or a resource section without the read flag.
// Start-up reads none of those pages (a read would fault inside DllMain and
// the loader would end the process): the module patches as always and its
// report names each such module without a version. In a process of its own,
// since a fault here ends every test after it.
#include <string>
#include <vector>

#include "support/log_lines.h"
#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"

namespace {

std::string fullPath(const char* path) {
    char full[MAX_PATH];
    GetFullPathNameA(path, sizeof full, full, nullptr);
    return full;
}

// A copy of the fixture; when asked, its resource section without the read
// flag (nor the write flag, which implies reading), so that the loader maps
// those pages with no access.
bool copyFixture(const char* name, bool clearReadFlag) {
    if (!CopyFileA(TAMRIX_FOREIGN_RESOURCES_PATH, name, FALSE)) return false;
    if (!clearReadFlag) return true;
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    std::vector<BYTE> bytes(GetFileSize(file, nullptr));
    DWORD done = 0;
    bool cleared = false;
    if (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size()) {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(bytes.data() + dos->e_lfanew);
        IMAGE_SECTION_HEADER* sections = IMAGE_FIRST_SECTION(nt);
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            if (std::string(reinterpret_cast<const char*>(sections[i].Name), 5) != ".rsrc") continue;
            sections[i].Characteristics &= ~static_cast<DWORD>(IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_WRITE);
            cleared = true;
        }
    }
    cleared = cleared && SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 &&
              WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) && done == bytes.size();
    CloseHandle(file);
    return cleared;
}

// The protection of a module's resource pages, as the kernel tells it.
DWORD resourceProtection(HMODULE module) {
    const auto* base = reinterpret_cast<const BYTE*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    MEMORY_BASIC_INFORMATION region{};
    VirtualQuery(base + nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE].VirtualAddress, &region,
                 sizeof region);
    return region.Protect;
}

TEST(ForeignModules, ProtectedResourcePagesAreNamedWithoutAVersion) {
    ScratchDirectory scratch{"foreign-modules"};
    ASSERT_TRUE(scratch.entered());
    const struct {
        const char* file;
        DWORD protection;  // given by the module itself after its load; 0: as loaded
        bool clearReadFlag;
        DWORD mapped;      // its resource pages' protection then
        bool versioned;
    } modules[] = {
        {"Readable.dll", 0, false, PAGE_WRITECOPY, true},
        {"NoAccess.dll", PAGE_NOACCESS, false, PAGE_NOACCESS, false},
        {"GuardPage.dll", PAGE_READONLY | PAGE_GUARD, false, PAGE_READONLY | PAGE_GUARD, false},
        {"NoReadFlag.dll", 0, true, PAGE_NOACCESS, false},
    };
    std::vector<HMODULE> loaded;
    for (const auto& m : modules) {
        ASSERT_TRUE(copyFixture(m.file, m.clearReadFlag)) << m.file;
        HMODULE module = LoadLibraryA(fullPath(m.file).c_str());
        ASSERT_NE(module, nullptr) << m.file << ", error " << GetLastError();
        loaded.push_back(module);
        if (m.protection != 0) {
            const auto protect = reinterpret_cast<BOOL (*)(DWORD)>(GetProcAddress(module, "protectResources"));
            ASSERT_TRUE(protect != nullptr && protect(m.protection)) << m.file;
        }
        EXPECT_EQ(resourceProtection(module), m.mapped) << m.file;
    }

    prepareStandInHost();
    fillHostImportSlots();
    ASSERT_TRUE(writeTamrixIni(""));
    {
        TamrixLoad dll;
        dll.module = loadTamrix();
        ASSERT_NE(dll.module, nullptr);
        EXPECT_EQ(hostRead<std::uint8_t>(kAircraftSite), 0xB8) << "the aircraft hook";
        EXPECT_EQ(hostRead<std::uint32_t>(kHostCreateFileSlot),
                  static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(tamrixExport(dll.module, "RoutedCreateFileA"))));

        HANDLE log = CreateFileA("Tamrix.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(log, INVALID_HANDLE_VALUE) << "no Tamrix.log";
        const std::vector<std::string> lines = linesStarting(logLines(readAndClose(log)), "module: ");
        for (const auto& m : modules) {
            const std::string expected =
                "module: " + std::string(m.file) + " " + fullPath(m.file) + (m.versioned ? " 2.5.0.1" : "");
            bool named = false;
            for (const std::string& line : lines) named |= line == expected;
            EXPECT_TRUE(named) << "no line " << expected;
        }
    }
    for (std::size_t i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(resourceProtection(loaded[i]), modules[i].mapped) << modules[i].file << ": touched";

    const auto restore = reinterpret_cast<BOOL (*)(DWORD)>(GetProcAddress(loaded[2], "protectResources"));
    restore(PAGE_READONLY);
    for (HMODULE module : loaded) FreeLibrary(module);
}

}  // namespace
