// What the module asks of the operating system. In the DLL these are the
// Windows kernel functions (platform/windows.cpp); a module library built
// with TAMRIX_FAKE_HOST has the stand-ins of standin/ instead.
#pragma once

#include <cstdint>

#include "core/state.h"
#include "host/memory.h"

// GetPrivateProfileIntA.
std::uint32_t platformProfileInt(const char* section, const char* key, std::int32_t defaultValue,
                                 const char* fileName);

// GetCurrentProcess.
ProcessHandle platformCurrentProcess();

// WriteProcessMemory and FlushInstructionCache on the given process.
bool platformWriteMemory(ProcessHandle process, HostAddr addr, const void* bytes, std::uint32_t length);
bool platformFlushCode(ProcessHandle process, HostAddr addr, std::uint32_t length);

// The process's main module as the wrong-process guard sees it.
struct MainImage {
    HostAddr base;           // 0 when it cannot be told
    std::uint16_t machine;   // PE machine type
    std::uint32_t imageSize; // SizeOfImage
};
MainImage platformMainImage();

// Start-up marks each of its steps here; the native stand-in records them
// for the tests of the start-up order and for the tool, the DLL does nothing.
#if !defined(TAMRIX_FAKE_HOST)
inline void platformTraceStep(const char*) {}
#else
void platformTraceStep(const char* step);
#endif
