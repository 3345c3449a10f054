// The native build has no Windows file handles: every open and search fails.
#include "platform/files.h"

WinHandle platformCreateFile(const char*, WinDword, WinDword, void*, WinDword, WinDword, WinHandle) {
    return invalidHandle();
}

WinHandle platformFindFirstFile(const char*, void*) { return invalidHandle(); }
