// The watch of Tamrix.ini: a thread of the module's own that looks at the
// file every kSettingsLookMs, started by the first hook after a start-up
// with [System] Reload=1, never from DllMain. A look reads the file's bytes
// (at most a few kilobytes) rather than waiting for a change notification:
// it sees every way an editor saves (truncate and write, a temporary file
// renamed over, several writes, delete and put back), and it goes through
// the system's redirection of the game's reads, so where Windows gives the
// game the copy in its VirtualStore this thread reads that copy too.
//
// Once started the module pins itself: a FreeLibrary can then never unmap
// the code the thread runs. The thread ends with the process.
#include <windows.h>

#include <atomic>

#include "platform/settings_watch.h"

namespace {

wchar_t settingsPath[MAX_PATH] = L".\\Tamrix.ini";
std::atomic<bool> watchStarted{false};
void (*lookAgain)() = nullptr;

// The file is read in pieces into this buffer (the watch's thread alone uses it).
unsigned char pieces[4096];

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

DWORD WINAPI watchSettings(void*) {
    for (;;) {
        Sleep(kSettingsLookMs);
        lookAgain();
    }
}

}  // namespace

void platformResolveSettingsFile() {
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(L".\\Tamrix.ini", MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return;  // the relative name stays
    for (DWORD i = 0; i <= length; ++i) settingsPath[i] = full[i];
}

SettingsLook platformLookAtSettings(bool askWriters) {
    const DWORD share = askWriters ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE file = CreateFileW(settingsPath, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {SettingsLook::Missing, 0, error};
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return {SettingsLook::Busy, 0, error};
        return {SettingsLook::Unreadable, 0, error};
    }
    std::uint64_t fingerprint = kFnvOffset;
    std::uint64_t total = 0;
    SettingsLook look{SettingsLook::Read, 0, 0};
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, pieces, sizeof pieces, &got, nullptr)) {
            const DWORD error = GetLastError();
            look = {error == ERROR_LOCK_VIOLATION ? SettingsLook::Busy : SettingsLook::Unreadable, 0, error};
            break;
        }
        if (got == 0) break;
        for (DWORD i = 0; i < got; ++i) fingerprint = (fingerprint ^ pieces[i]) * kFnvPrime;
        total += got;
    }
    CloseHandle(file);
    if (look.kind == SettingsLook::Read) look.fingerprint = fingerprint ^ total;
    return look;
}

std::uint32_t platformSettingsProfileInt(const char* section, const char* key, std::int32_t defaultValue) {
    // Section and key names are the module's own, plain ASCII.
    wchar_t wideSection[32], wideKey[32];
    for (wchar_t* wide : {wideSection, wideKey}) {
        const char* name = wide == wideSection ? section : key;
        std::uint32_t i = 0;
        for (; name[i] != '\0' && i + 1 < 32; ++i) wide[i] = static_cast<unsigned char>(name[i]);
        wide[i] = L'\0';
    }
    return GetPrivateProfileIntW(wideSection, wideKey, defaultValue, settingsPath);
}

void platformStartSettingsWatch(void (*look)()) {
    bool expected = false;
    if (!watchStarted.compare_exchange_strong(expected, true)) return;
    lookAgain = look;
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&platformStartSettingsWatch), &module);
    const HANDLE thread =
        CreateThread(nullptr, 64 * 1024, watchSettings, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread != nullptr) CloseHandle(thread);
}
