// The watch of Tamrix.ini: a thread of the module's own that looks at the
// file every kSettingsLookMs, started by the first hook after a start-up
// with [System] Reload=1, never from DllMain. A look asks the file's size
// and last-write time by its name (GetFileAttributesExW: the module holds no
// handle to the file for it, only the system's query for a moment) rather
// than waiting for a change notification: it sees every way an editor saves
// (truncate and write, a temporary file renamed over, ReplaceFile, several
// writes, delete and put back), and it goes through the system's
// redirection of the game's reads, so where Windows gives the game the copy
// in its VirtualStore this thread sees and reads that copy too. The bytes
// are read only after a change, in one open shared for reading, writing and
// deleting and closed at once.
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

DWORD WINAPI watchSettings(void*) {
    for (;;) {
        Sleep(kSettingsLookMs);
        lookAgain();
    }
}

bool gone(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

void platformResolveSettingsFile() {
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(L".\\Tamrix.ini", MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return;  // the relative name stays
    for (DWORD i = 0; i <= length; ++i) settingsPath[i] = full[i];
}

SettingsFacts platformSettingsFacts() {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(settingsPath, GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        return {gone(error) ? SettingsFacts::Missing : SettingsFacts::Unreadable, 0, 0, error, 0};
    }
    // A folder of that name holds no settings: as good as no file.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return {SettingsFacts::Missing, 0, 0, ERROR_FILE_NOT_FOUND, 0};
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t lastWrite =
        std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime;
    const std::uint64_t nowTime = std::uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime;
    const std::uint64_t ageMs = nowTime > lastWrite ? (nowTime - lastWrite) / 10000 : 0;  // 100 ns units
    return {SettingsFacts::Present, std::uint64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow, lastWrite, 0,
            static_cast<std::uint32_t>(ageMs > 0xFFFFFFFFu ? 0xFFFFFFFFu : ageMs)};
}

SettingsRead platformReadSettings(unsigned char* buffer, std::uint32_t capacity) {
    const HANDLE file = CreateFileW(settingsPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (gone(error)) return {SettingsRead::Missing, 0, error};
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return {SettingsRead::Busy, 0, error};
        return {SettingsRead::Unreadable, 0, error};
    }
    SettingsRead read{SettingsRead::Read, 0, 0};
    while (read.length < capacity) {
        DWORD got = 0;
        if (!ReadFile(file, buffer + read.length, capacity - read.length, &got, nullptr)) {
            const DWORD error = GetLastError();
            read = {error == ERROR_LOCK_VIOLATION ? SettingsRead::Busy : SettingsRead::Unreadable, 0, error};
            break;
        }
        if (got == 0) break;
        read.length += got;
    }
    CloseHandle(file);
    return read;
}

bool platformStartSettingsWatch(void (*look)(), std::uint32_t& error) {
    bool expected = false;
    if (!watchStarted.compare_exchange_strong(expected, true)) return true;
    lookAgain = look;
    // Started held, so that it runs only once the module is pinned, and the
    // module pinned only once there is a thread to keep it for.
    const HANDLE thread = CreateThread(nullptr, 64 * 1024, watchSettings, nullptr,
                                       CREATE_SUSPENDED | STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == nullptr) {
        error = GetLastError();
        return false;
    }
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            reinterpret_cast<LPCWSTR>(&platformStartSettingsWatch), &module)) {
        error = GetLastError();
        TerminateThread(thread, 0);  // it has not run a single instruction of the module's
        CloseHandle(thread);
        return false;
    }
    ResumeThread(thread);
    CloseHandle(thread);
    return true;
}
