// CreateFileA and FindFirstFileA as the module's own imports reach them.
#pragma once

#include "core/exports.h"

WinHandle platformCreateFile(const char* fileName, WinDword desiredAccess, WinDword shareMode,
                             void* securityAttributes, WinDword creationDisposition, WinDword flagsAndAttributes,
                             WinHandle templateFile);
WinHandle platformFindFirstFile(const char* fileName, void* findData);

// INVALID_HANDLE_VALUE.
inline WinHandle invalidHandle() { return reinterpret_cast<WinHandle>(static_cast<std::intptr_t>(-1)); }
