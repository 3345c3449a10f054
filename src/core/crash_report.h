// The crash report: a block of lines in Tamrix.log, each starting "crash:",
// for a fault that ends the process or that happens in the module's own code
// or in bytes it patched: when and what, where (the module's function, the
// game's code and the patch group that wrote it, or another module with its
// version), the registers, the last hook entered on the thread with the
// host's clock, the return addresses found on the stack, and what came of
// it. Composed into a fixed buffer from facts the handler gathered
// (platform/windows_crash.cpp), with no heap and little stack.
#pragma once

#include <cstdint>

#include "core/crash_text.h"
#include "core/version_resource.h"
#include "host/memory.h"
#include "platform/crash.h"
#include "platform/report.h"

// The largest block, and how many a process writes at most: the report's
// 16 KiB (or with Log 2 the request log's 1 MiB) and then at most
// kCrashBlockLimit * kCrashBlockSize bytes of crash blocks.
constexpr std::uint32_t kCrashBlockSize = 4096;
constexpr std::uint32_t kCrashBlockLimit = 8;
constexpr std::uint32_t kCrashReturnAddresses = 16;

struct CrashFacts {
    LocalTime time;
    std::uint32_t code, thread;
    HostAddr address;
    std::uint32_t parameterCount;
    std::uint32_t parameters[2];
    std::uint32_t eax, ebx, ecx, edx, esi, edi, ebp, esp, eip, eflags;
    std::uint32_t lastHook;  // the thread's hook slot (core/hook_trace.h)
    bool clockKnown;
    std::int32_t hostClockMs;
    HostAddr returns[kCrashReturnAddresses];
    std::uint32_t returnCount;
};

// What an address is looked up in.
struct CrashPlaces {
    HostAddr ownBase;
    std::uint32_t ownSize;
    const ModuleSpan* mainImage;  // the game's executable; null when unknown
    const ModuleSpan* modules;
    std::uint32_t moduleCount;
    // The version of a module, its memory read with checks; false: none.
    bool (*versionOf)(const ModuleSpan& module, FileVersion* version);
};

// Whether a fault is the module's own: in its image or in bytes it wrote.
bool crashIsModules(const CrashPlaces& places, HostAddr address);

// Every line but the last; then one of the outcomes.
void composeCrashHead(CrashText& text, const CrashFacts& facts, const CrashPlaces& places);
enum class CrashOutcome { ProcessEnding, GameWentOn, GamesOwnFilter };
void composeCrashOutcome(CrashText& text, CrashOutcome outcome);

// A return address as the stack scan takes it: in a loaded module (or the
// module itself) and right after a call instruction.
bool crashIsInSomeModule(const CrashPlaces& places, HostAddr address);
