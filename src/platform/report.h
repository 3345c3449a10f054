// What the start-up report and the request log ask of the operating system:
// the clock, the process, the loaded modules as the loader keeps them, and
// the log file. The DLL calls the Windows kernel (platform/windows_report.cpp);
// a module library built with TAMRIX_FAKE_HOST has the stand-ins of
// standin/report.cpp. Nothing here runs code of another module, and nothing
// reads memory of the process that the module does not own but through
// platformCopyReadable.
#pragma once

#include <cstdint>

#include "host/memory.h"

// GetTickCount.
std::uint32_t platformMilliseconds();

struct LocalTime {
    std::uint16_t year, month, day, hour, minute, second;
};
// GetLocalTime.
LocalTime platformLocalTime();

// GetCurrentProcessId.
std::uint32_t platformProcessId();

// The paths the report gives are UTF-8, from the wide calls, whatever the
// ANSI code page holds.

// GetModuleFileNameW of the process's executable, NUL-terminated in out
// (empty when it cannot be told).
void platformExecutablePath(char* out, std::uint32_t size);

// GetFullPathNameW of a relative path of ASCII, NUL-terminated in out (the
// path itself when it cannot be made full).
void platformFullPath(const char* path, char* out, std::uint32_t size);

// Text of the ANSI code page (the host's requests, the names FindFirstFileA
// lists) as UTF-8, NUL-terminated in out: MultiByteToWideChar(CP_ACP), then
// UTF-8. Allocates nothing. The native stand-in's code page is Latin-1.
void platformUtf8OfAnsi(const char* ansi, char* out, std::uint32_t size);

// Whether a file (not a folder) of that path exists.
bool platformFileExists(const char* path);

// Whether the length bytes at address can be read now without a fault: all
// committed, readable and no guard page (VirtualQuery, which touches none of
// them). Other modules protect their own pages as they like (protectors,
// copy protection, overlays), so every read of memory the module does not
// own asks this first and is skipped when it says no.
bool platformReadable(const void* address, std::uint32_t length);
// Copies length bytes at address when platformReadable says yes, through a
// read that cannot fault (the kernel's copy of the own process's memory):
// another thread may take a page's rights away between the question and the
// copy. False, and out left as it may be, when it cannot.
bool platformCopyReadable(const void* address, void* out, std::uint32_t length);

// The address that the kernel's export of that name resolves to, as the
// loader puts it into an import slot; 0 when there is none.
HostAddr platformKernelFunction(const char* name);

// One module of the process, from the loader's own list (in load order).
struct LoadedModule {
    HostAddr base;               // where it is loaded
    const std::uint8_t* image;   // its mapped image: read it through platformCopyReadable
    std::uint32_t imageSize;
    const char* name;            // UTF-8
    const char* path;
};
// Calls visit for each loaded module in load order, until it returns false.
void platformForEachModule(bool (*visit)(const LoadedModule& module, void* context), void* context);

// This start's log (Tamrix.log, or the name core/kept_crash.h chose) in
// the current directory, made anew; the earlier one there was looked at
// first. keepOpen: it stays open for later appends (readable and deletable
// by others meanwhile, written by no other); else the next
// platformLogClose closes it. False, with the system's error, when it
// cannot be made.
bool platformLogCreate(const char* name, bool keepOpen, std::uint32_t* error);
// Appends bytes as one piece: appends from several threads never mix.
bool platformLogAppend(const char* bytes, std::uint32_t length);
// Appends as one write in a place of its own, taking no lock (the crash
// report, which may run on a thread that holds the appends' lock).
bool platformLogAppendAtEnd(const char* bytes, std::uint32_t length);
void platformLogClose();

// A slot of this thread for one pointer, made at start-up.
bool platformThreadSlotCreate();
void* platformThreadSlot();
void platformSetThreadSlot(void* value);

// Zero-filled memory of the process for the life of the module (VirtualAlloc);
// null when there is none.
void* platformAllocateZeroed(std::uint32_t bytes);
