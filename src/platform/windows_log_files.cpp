#include <windows.h>

#include <cstdio>

#include "platform/log_files.h"

namespace {

HANDLE earlier = INVALID_HANDLE_VALUE;
HANDLE startLock = nullptr;
// How long a start waits for another start in the same folder to be done
// with the files of the log: start-up never hangs on another process.
constexpr DWORD kStartLockWaitMs = 3000;

}  // namespace

EarlierFile platformEarlierOpen(const char* name, std::uint32_t* size, std::uint32_t* error) {
    platformEarlierClose();
    *size = 0;
    *error = 0;
    earlier = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (earlier == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        if (*error == ERROR_FILE_NOT_FOUND || *error == ERROR_PATH_NOT_FOUND) return EarlierFile::Absent;
        return *error == ERROR_SHARING_VIOLATION ? EarlierFile::HeldForWriting : EarlierFile::Unreadable;
    }
    DWORD high = 0;
    const DWORD low = GetFileSize(earlier, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        *error = GetLastError();
        platformEarlierClose();
        return EarlierFile::Unreadable;
    }
    *size = high != 0 ? 0xFFFFFFFFu : low;
    return EarlierFile::Open;
}

bool platformEarlierRead(std::uint32_t offset, char* out, std::uint32_t size, std::uint32_t* read) {
    *read = 0;
    if (earlier == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED at{};
    at.Offset = offset;
    DWORD got = 0;
    if (!ReadFile(earlier, out, size, &got, &at) && GetLastError() != ERROR_HANDLE_EOF) return false;
    *read = got;
    return true;
}

void platformEarlierClose() {
    if (earlier != INVALID_HANDLE_VALUE) CloseHandle(earlier);
    earlier = INVALID_HANDLE_VALUE;
}

std::uint32_t platformMoveFile(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? 0 : GetLastError();
}

bool platformStartLockTake() {
    // One lock a folder: named by a hash of the current directory's path,
    // its letters in one case as the file system takes them.
    WCHAR folder[MAX_PATH * 4];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, folder);
    std::uint32_t hash = 2166136261u;
    for (DWORD i = 0; i < length && length < MAX_PATH * 4; ++i) {
        const WCHAR c = folder[i] >= L'a' && folder[i] <= L'z' ? static_cast<WCHAR>(folder[i] - 32) : folder[i];
        hash = (hash ^ c) * 16777619u;
    }
    char name[48];
    std::snprintf(name, sizeof name, "Local\\TamrixLogFiles-%08X", static_cast<unsigned>(hash));
    startLock = CreateMutexA(nullptr, FALSE, name);
    // Without the session's namespace (a system without one) the global name.
    if (startLock == nullptr) startLock = CreateMutexA(nullptr, FALSE, name + 6);
    if (startLock == nullptr) return false;
    const DWORD waited = WaitForSingleObject(startLock, kStartLockWaitMs);
    // Abandoned: the start that held it ended within; the lock is this one's now.
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return true;
    CloseHandle(startLock);
    startLock = nullptr;
    return false;
}

void platformStartLockGive() {
    if (startLock == nullptr) return;
    ReleaseMutex(startLock);
    CloseHandle(startLock);
    startLock = nullptr;
}
