#include <io.h>
#include <windows.h>

#include <cstring>

#include "platform/files.h"

static_assert(sizeof(WIN32_FIND_DATAA::cFileName) == kListedNameSize);
static_assert(sizeof(WIN32_FIND_DATAA::cAlternateFileName) == kListedShortNameSize);

namespace {

using CreateFileFn = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
using FindFirstFileFn = HANDLE(WINAPI*)(LPCSTR, LPWIN32_FIND_DATAA);

template <class Fn>
Fn functionAt(HostAddr through, Fn ownImport) {
    return through == 0 ? ownImport : reinterpret_cast<Fn>(static_cast<std::uintptr_t>(through));
}

}  // namespace

WinHandle platformCreateFile(HostAddr through, const char* fileName, WinDword desiredAccess, WinDword shareMode,
                             void* securityAttributes, WinDword creationDisposition, WinDword flagsAndAttributes,
                             WinHandle templateFile) {
    return functionAt<CreateFileFn>(through, CreateFileA)(fileName, desiredAccess, shareMode,
                                                          static_cast<LPSECURITY_ATTRIBUTES>(securityAttributes),
                                                          creationDisposition, flagsAndAttributes, templateFile);
}

WinHandle platformFindFirstFile(HostAddr through, const char* fileName, void* findData) {
    return functionAt<FindFirstFileFn>(through, FindFirstFileA)(fileName, static_cast<LPWIN32_FIND_DATAA>(findData));
}

bool platformLastCallFoundNothing() {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

WinDword platformLastError() { return GetLastError(); }
void platformSetLastError(WinDword error) { SetLastError(error); }

namespace {

void copyEntry(const WIN32_FIND_DATAA& found, ListedEntry* entry) {
    entry->attributes = found.dwFileAttributes;
    std::memcpy(entry->name, found.cFileName, kListedNameSize);
    entry->name[kListedNameSize - 1] = '\0';
    std::memcpy(entry->shortName, found.cAlternateFileName, kListedShortNameSize);
    entry->shortName[kListedShortNameSize - 1] = '\0';
}

}  // namespace

WinHandle platformListFirst(const char* pattern, ListedEntry* entry) {
    WIN32_FIND_DATAA found;
    HANDLE listing = FindFirstFileA(pattern, &found);
    if (listing != INVALID_HANDLE_VALUE) copyEntry(found, entry);
    return listing;
}

bool platformListNext(WinHandle listing, ListedEntry* entry) {
    WIN32_FIND_DATAA found;
    if (!FindNextFileA(listing, &found)) return false;
    copyEntry(found, entry);
    return true;
}

void platformListClose(WinHandle listing) { FindClose(listing); }

bool platformReadable(const char* path) { return _access(path, 4) == 0; }
