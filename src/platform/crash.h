// What the crash report asks of the operating system: its handlers put in
// place and taken out, and memory read only where the system says it may
// be. The DLL has the Windows kernel's (platform/windows_crash.cpp); a
// module library on the fake host installs nothing.
#pragma once

#include <cstdint>

#include "core/version_resource.h"
#include "host/memory.h"

// Puts the vectored handler and the unhandled-exception filter in place,
// once the start-up report is in Tamrix.log (which then stays open for the
// crash blocks); false where nothing was installed (the fake host).
bool platformInstallCrashReport();
// Takes both out again (FreeLibrary), and writes a block still waiting for
// what came of its fault: the game went on.
void platformRemoveCrashReport(bool processEnding);

// Copies length bytes at address when every page of them is committed,
// readable and no guard page; false (and nothing read) otherwise.
bool platformCopyIfReadable(HostAddr address, void* out, std::uint32_t length);

// A loaded module, from the loader's list read with platformCopyIfReadable.
struct ModuleSpan {
    HostAddr base;
    std::uint32_t size;
    char name[64];  // UTF-8, as much of it as fits whole
};

// A thread ends: a block of its own still waiting is written (the game went on).
void platformCrashThreadEnding();
