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
// kCrashBlockLimit * kCrashBlockSize bytes of crash blocks and
// kCrashOutcomeLimit * kCrashOutcomeSize of the lines that say what came of
// them. Faults the game may still catch (seen at first chance) take at most
// kCrashCaughtBlockLimit blocks: the rest are kept for faults that end the
// process.
constexpr std::uint32_t kCrashBlockSize = 4096;
constexpr std::uint32_t kCrashBlockLimit = 8;
constexpr std::uint32_t kCrashCaughtBlockLimit = 6;
constexpr std::uint32_t kCrashOutcomeSize = 256;
constexpr std::uint32_t kCrashOutcomeLimit = 64;
constexpr std::uint32_t kCrashReturnAddresses = 16;

struct CrashFacts {
    LocalTime time;
    std::uint32_t number;  // the fault's number in this process, from 1, which its outcome line repeats
    std::uint32_t code, thread;
    HostAddr address;
    std::uint32_t parameterCount;
    std::uint32_t parameters[2];
    std::uint32_t eax, ebx, ecx, edx, esi, edi, ebp, esp, eip, eflags;
    std::uint32_t lastHook;  // the thread's hook slot (core/hook_trace.h)
    bool clockKnown;
    std::int32_t hostClockMs;
    // Return addresses: first those of the frame-pointer chain (chained of
    // them), then words of the stack that follow a call.
    HostAddr returns[kCrashReturnAddresses];
    std::uint32_t returnCount;
    std::uint32_t chained;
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

// A block is written as its fault happens: the head (time, what, where,
// registers, hook, stack), for a fault seen again the count, and a last line
// that ties it to the line of its outcome, written later, when that is known:
// "crash: fault N of thread T: ...". So a process killed at any moment loses
// at most the outcome.
void composeCrashHead(CrashText& text, const CrashFacts& facts, const CrashPlaces& places);

// The same fault (code and address) again, on any thread: how often, when
// first and last, and how many of them have a block in the log.
struct CrashRepeats {
    std::uint32_t count;
    LocalTime first, last;
    std::uint32_t written;
};
void composeCrashRepeats(CrashText& text, const CrashRepeats& repeats);
// The line that counts a fault's repeats, tied to its first block, once no
// outcome line will say them: "fault N of thread T: the same fault K times,
// first at ..., last at ...; M of them not written".
void composeCrashRepeatCount(CrashText& text, std::uint32_t number, std::uint32_t thread, const CrashRepeats& repeats);

enum class CrashSeen {
    FirstChance,  // the module's own fault, before any handler of the game's has seen it
    NotCaught,    // no handler of the game's took it: the unhandled-exception filter
};
void composeCrashTail(CrashText& text, std::uint32_t number, std::uint32_t thread, CrashSeen seen);

enum class CrashOutcome {
    ProcessEnding,         // the filters' chain returned that the process ends
    ResumedByFilter,       // the filter that was there before returned "continue execution"
    GameWentOn,            // the thread left the fault's frame: the game caught it
    StillRunning,          // another thread went on after its fault and ran while the process ended
    EndedUnknown,          // the process ended before it was known whether the fault was caught
    AnotherFaultUnknown,   // a fault came while this one's handlers still ran on the thread
    UnloadedUnknown,       // the module was unloaded before it was known
    // The module's filter was called by another filter, put in place over
    // it: what that one does with the fault is not known to the module.
    OverFilterCalled,      // so far: the outcome stays open
    OverFilterWentOn,      // the thread went on after it (a later fault, a hook, its end)
    OverFilterEnded,       // the process ended while the thread was still handling the fault
    OverFilterEndedUnknown,  // the process ended before it was known
};
// The outcome line; repeats non-null when the fault was seen more than once.
void composeCrashOutcome(CrashText& text, std::uint32_t number, std::uint32_t thread, CrashOutcome outcome,
                         const CrashRepeats* repeats);

// A return address as the stack scan takes it: in a loaded module (or the
// module itself) and right after a call instruction.
bool crashIsInSomeModule(const CrashPlaces& places, HostAddr address);
