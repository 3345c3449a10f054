#include <io.h>
#include <windows.h>

#include <cstring>

#include "platform/files.h"

static_assert(sizeof(WIN32_FIND_DATAA::cFileName) == kListedNameSize);
static_assert(sizeof(WIN32_FIND_DATAA::cAlternateFileName) == kListedShortNameSize);

WinHandle platformCreateFile(const char* fileName, WinDword desiredAccess, WinDword shareMode,
                             void* securityAttributes, WinDword creationDisposition, WinDword flagsAndAttributes,
                             WinHandle templateFile) {
    return CreateFileA(fileName, desiredAccess, shareMode, static_cast<LPSECURITY_ATTRIBUTES>(securityAttributes),
                       creationDisposition, flagsAndAttributes, templateFile);
}

WinHandle platformFindFirstFile(const char* fileName, void* findData) {
    return FindFirstFileA(fileName, static_cast<LPWIN32_FIND_DATAA>(findData));
}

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
