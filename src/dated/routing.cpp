// The replacements of the host's FindFirstFileA and CreateFileA imports: the
// dated copy first, then the path the host asked for when there is no dated
// copy or the call on it fails. Each call builds its candidates in room of
// its own, since the host may open files from several threads at once.
#include "core/exports.h"
#include "dated/routing_rule.h"
#include "platform/files.h"

WinHandle TAMRIX_STDCALL RoutedCreateFileA(const char* fileName, WinDword desiredAccess, WinDword shareMode,
                                           void* securityAttributes, WinDword creationDisposition,
                                           WinDword flagsAndAttributes, WinHandle templateFile) {
    char routed[kRoutedPathSize];
    WinHandle result = invalidHandle();
    if (fileName != nullptr && routedOpenPath(fileName, routed))
        result = platformCreateFile(routed, desiredAccess, shareMode, securityAttributes, creationDisposition,
                                    flagsAndAttributes, templateFile);
    if (result == invalidHandle())
        result = platformCreateFile(fileName, desiredAccess, shareMode, securityAttributes, creationDisposition,
                                    flagsAndAttributes, templateFile);
    return result;
}

WinHandle TAMRIX_STDCALL RoutedFindFirstFileA(const char* fileName, void* findData) {
    char routed[kRoutedPathSize];
    WinHandle result = invalidHandle();
    if (fileName != nullptr && routedOpenPath(fileName, routed)) result = platformFindFirstFile(routed, findData);
    if (result == invalidHandle()) result = platformFindFirstFile(fileName, findData);
    return result;
}
