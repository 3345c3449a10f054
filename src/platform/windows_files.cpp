#include <windows.h>

#include "platform/files.h"

WinHandle platformCreateFile(const char* fileName, WinDword desiredAccess, WinDword shareMode,
                             void* securityAttributes, WinDword creationDisposition, WinDword flagsAndAttributes,
                             WinHandle templateFile) {
    return CreateFileA(fileName, desiredAccess, shareMode, static_cast<LPSECURITY_ATTRIBUTES>(securityAttributes),
                       creationDisposition, flagsAndAttributes, templateFile);
}

WinHandle platformFindFirstFile(const char* fileName, void* findData) {
    return FindFirstFileA(fileName, static_cast<LPWIN32_FIND_DATAA>(findData));
}
