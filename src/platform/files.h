// The file functions of the dated-file routing: CreateFileA and
// FindFirstFileA for the routed calls, the listing functions for the date
// directories, and the readability test. The DLL calls the Windows ones
// (platform/windows_files.cpp); the native build has an in-memory stand-in
// (standin/files.cpp).
#pragma once

#include "core/exports.h"

// CreateFileA and FindFirstFileA called through `through`: the address of a
// function of the same signature and convention (what a host import slot
// held: the kernel's, or another plug-in's hook of it), or 0 for the
// module's own import.
WinHandle platformCreateFile(HostAddr through, const char* fileName, WinDword desiredAccess, WinDword shareMode,
                             void* securityAttributes, WinDword creationDisposition, WinDword flagsAndAttributes,
                             WinHandle templateFile);
WinHandle platformFindFirstFile(HostAddr through, const char* fileName, void* findData);

// Whether the last failed open or search of this thread found no such file
// or no such path (ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND).
bool platformLastCallFoundNothing();

// GetLastError and SetLastError of this thread: what the caller of a routed
// call reads, kept or set by the module.
WinDword platformLastError();
void platformSetLastError(WinDword error);

// INVALID_HANDLE_VALUE.
inline WinHandle invalidHandle() { return reinterpret_cast<WinHandle>(static_cast<std::intptr_t>(-1)); }

// One entry of a listing: its attributes, its name and its short (8.3) name
// as FindFirstFileA and FindNextFileA give them.
constexpr WinDword kDirectoryAttribute = 0x10;  // FILE_ATTRIBUTE_DIRECTORY
constexpr unsigned kListedNameSize = 260;       // MAX_PATH
constexpr unsigned kListedShortNameSize = 14;
struct ListedEntry {
    WinDword attributes;
    char name[kListedNameSize];            // NUL-terminated
    char shortName[kListedShortNameSize];  // NUL-terminated, empty when there is none
};

// FindFirstFileA, FindNextFileA and FindClose over a pattern. The first gives
// invalidHandle() when nothing matches; the second false when the listing
// has no more entries.
WinHandle platformListFirst(const char* pattern, ListedEntry* entry);
bool platformListNext(WinHandle listing, ListedEntry* entry);
void platformListClose(WinHandle listing);

// _access(path, 4) == 0: the path exists and may be read.
bool platformReadable(const char* path);
