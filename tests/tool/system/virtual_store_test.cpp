// Which game folders Windows virtualises: the system drive's Program Files
// (a 32-bit Windows, or a game installed there on a 64-bit one), Program
// Files (x86) and Windows, in any case of their letters, and no folder whose
// name only starts as theirs or that stands below the drive's root.
#include "system/virtual_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

#if defined(_WIN32)
constexpr const char* kDrive = "C:\\";
constexpr const char* kLocal = "C:\\Users\\me\\AppData\\Local";
constexpr char kSeparator = '\\';
#else
constexpr const char* kDrive = "/home/me/.wine/drive_c/";
constexpr const char* kLocal = "/home/me/.wine/drive_c/users/me/AppData/Local";
constexpr char kSeparator = '/';
#endif

void setLocalAppData(const char* value) {
#if defined(_WIN32)
    _putenv_s("LOCALAPPDATA", value);
#else
    setenv("LOCALAPPDATA", value, 1);
#endif
}

std::string withSeparator(std::string path) {
    for (char& c : path)
        if (c == '|') c = kSeparator;
    return path;
}

TEST(VirtualStore, ProtectedFoldersByTheirWholeName) {
    const char* before = std::getenv("LOCALAPPDATA");
    const std::string saved = before ? before : "";
    setLocalAppData(kLocal);
    const struct {
        const char* below;  // the game folder below the drive, '|' for the separator
        bool virtualised;
    } cases[] = {
        {"Program Files|Sim", true},
        {"Program Files (x86)|Sim", true},
        {"Windows|Sim", true},
        {"PROGRAM FILES|Sim", true},
        {"program files (x86)|My Sim|Data", true},
        {"Program|Sim", false},
        {"Win|Sim", false},
        {"Program Files (x8)|Sim", false},
        {"Program Files x|Sim", false},
        {"Windows.old|Sim", false},
        {"Games|Program Files|Sim", false},
    };
    for (const auto& c : cases) {
        const std::string below = withSeparator(c.below);
        const std::string store = virtualStoreFolder(kDrive + below);
        EXPECT_EQ(store, c.virtualised ? withSeparator(std::string(kLocal) + "|VirtualStore|") + below : std::string())
            << c.below;
    }
#if defined(_WIN32)
    // A share is never virtualised, whatever its folders are named.
    EXPECT_EQ(virtualStoreFolder("\\\\server\\Program Files\\Sim"), "");
#endif
    setLocalAppData(saved.c_str());
}

}  // namespace
