#include "core/exports.h"
#include "platform/files.h"

// Until date directories are routed, both replacements pass every call
// straight through to the functions they stand for.
WinHandle TAMRIX_STDCALL RoutedCreateFileA(const char* fileName, WinDword desiredAccess, WinDword shareMode,
                                           void* securityAttributes, WinDword creationDisposition,
                                           WinDword flagsAndAttributes, WinHandle templateFile) {
    return platformCreateFile(fileName, desiredAccess, shareMode, securityAttributes, creationDisposition,
                              flagsAndAttributes, templateFile);
}

WinHandle TAMRIX_STDCALL RoutedFindFirstFileA(const char* fileName, void* findData) {
    return platformFindFirstFile(fileName, findData);
}
