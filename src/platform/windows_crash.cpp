// The crash report's handlers (core/crash_report.h), which never change
// what happens next: the vectored handler always continues the search, and
// the unhandled-exception filter calls the filter that was there before it
// (or leaves the system's default), so the game's own handlers run as
// before, in the same order, and the process ends with the same code.
//
// The vectored handler sees every exception first; it keeps only a fault in
// the module's own code or in bytes it patched, composing its block at once
// and holding it until it is known what came of the fault: the filter
// writes it as the process ending; a later fault of the same thread, the
// thread's end or the module's detach write it as the game having gone on
// (it caught the fault). Where the game has put a filter of its own over
// this one, that filter decides, and the block is written at once. The
// filter writes a block for every fault that reaches it.
//
// Inside them: no heap, no lock of the kernel's or of the log's appends (a
// fault inside an append still writes its block), static buffers and a small
// stack (a stack overflow still writes its block), one fault's block at a
// time under a lock of their own, and memory that is not the module's read
// only after the system says it may be.
#include <windows.h>

#include <cstring>

#include "core/crash_report.h"
#include "core/log_text.h"
#include "core/state.h"
#include "host/addresses.h"
#include "platform/crash.h"
#include "platform/hook_slot.h"
#include "platform/report.h"

std::uint32_t hookSlotOffset = 0;

namespace {

DWORD hookSlot = TLS_OUT_OF_INDEXES;
// TEB.TlsSlots, the first 64 indexes, in a 32-bit thread's information block.
constexpr std::uint32_t kDirectSlots = 0xE10;
constexpr DWORD kDirectSlotCount = 64;

}  // namespace

bool platformHookSlotCreate() {
    if (hookSlot != TLS_OUT_OF_INDEXES) return true;
    hookSlot = TlsAlloc();
    if (hookSlot == TLS_OUT_OF_INDEXES) return false;
    if (hookSlot >= kDirectSlotCount) {
        TlsFree(hookSlot);
        hookSlot = TLS_OUT_OF_INDEXES;
        return false;
    }
    hookSlotOffset = kDirectSlots + 4 * hookSlot;
    return true;
}

void platformHookSlotRelease() {
    if (hookSlot == TLS_OUT_OF_INDEXES) return;
    hookSlotOffset = 0;
    TlsFree(hookSlot);
    hookSlot = TLS_OUT_OF_INDEXES;
}

std::uint32_t platformHookSlotValue() {
    const std::uint32_t at = hookSlotOffset;
    if (at == 0) return 0;
    std::uint32_t value;
    __asm__ volatile("movl %%fs:(%1), %0" : "=r"(value) : "r"(at));
    return value;
}

bool platformCopyIfReadable(HostAddr address, void* out, std::uint32_t length) {
    if (!platformReadable(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), length)) return false;
    std::memcpy(out, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), length);
    return true;
}

namespace {

// The modules, from the loader's list in load order (its records as the
// start-up report reads them: platform/windows_report.cpp), every read checked.
constexpr std::uint32_t kModuleCapacity = 128;
ModuleSpan modules[kModuleCapacity];
ModuleSpan mainModule;
bool mainModuleKnown = false;
HostAddr ownBase = 0;
std::uint32_t ownSize = 0;

template <class T>
bool readAt(HostAddr address, T* out) {
    return platformCopyIfReadable(address, out, sizeof *out);
}

std::uint32_t listModules() {
    HostAddr peb = 0, loaderData = 0;
    __asm__("movl %%fs:0x30, %0" : "=r"(peb));
    if (!readAt(peb + 0x0C, &loaderData)) return 0;
    const HostAddr head = loaderData + 0x0C;
    HostAddr link = 0;
    if (!readAt(head, &link)) return 0;
    const HostAddr mainBase = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)));
    std::uint32_t count = 0;
    mainModuleKnown = false;
    for (int left = 4096; link != head && link != 0 && count < kModuleCapacity && left-- > 0;) {
        // Links at 0, image base at 0x18, size at 0x20, base name (length in
        // bytes, capacity, text) at 0x2C.
        std::uint8_t entry[0x34];
        if (!platformCopyIfReadable(link, entry, sizeof entry)) break;
        ModuleSpan& span = modules[count];
        std::uint16_t nameBytes = 0;
        HostAddr nameText = 0;
        std::memcpy(&span.base, entry + 0x18, 4);
        std::memcpy(&span.size, entry + 0x20, 4);
        std::memcpy(&nameBytes, entry + 0x2C, 2);
        std::memcpy(&nameText, entry + 0x30, 4);
        std::uint16_t name[sizeof span.name];
        std::uint32_t units = nameBytes / 2u;
        if (units > sizeof span.name) units = sizeof span.name;
        if (!platformCopyIfReadable(nameText, name, units * 2u)) units = 0;
        utf8OfWide(name, units, span.name, sizeof span.name);
        if (span.base == mainBase) {
            mainModule = span;
            mainModuleKnown = true;
        }
        ++count;
        std::memcpy(&link, entry, 4);
    }
    return count;
}

// The version reader checks each of its reads itself.
bool versionOf(const ModuleSpan& module, FileVersion* version) {
    return moduleFileVersion(reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(module.base)),
                             module.size, version);
}

CrashPlaces places(std::uint32_t moduleCount) {
    return CrashPlaces{ownBase, ownSize, mainModuleKnown ? &mainModule : nullptr, modules, moduleCount, versionOf};
}

// Right after a call: E8 rel32, or FF /2 with a register, [reg], disp8,
// disp32 or an index byte before them.
bool followsCall(HostAddr address) {
    std::uint8_t code[7];
    if (address < sizeof code || !platformCopyIfReadable(address - sizeof code, code, sizeof code)) return false;
    const auto callModRm = [](std::uint8_t b) { return (b & 0x38) == 0x10; };
    return code[2] == 0xE8 || (code[5] == 0xFF && callModRm(code[6])) || (code[4] == 0xFF && callModRm(code[5])) ||
           (code[1] == 0xFF && callModRm(code[2])) || (code[0] == 0xFF && callModRm(code[1]));
}

// Return addresses between the fault's stack pointer and the thread's stack
// base (the faulting thread is this one), a bounded number of words.
void scanStack(CrashFacts& facts, const CrashPlaces& where) {
    HostAddr base = 0, limit = 0;
    __asm__("movl %%fs:4, %0" : "=r"(base));
    __asm__("movl %%fs:8, %0" : "=r"(limit));
    facts.returnCount = 0;
    if (facts.esp < limit || facts.esp >= base) return;
    HostAddr end = base;
    if (end - facts.esp > 64 * 1024) end = facts.esp + 64 * 1024;
    for (HostAddr at = facts.esp & ~3u; at + 4 <= end && facts.returnCount < kCrashReturnAddresses; at += 4) {
        HostAddr value = 0;
        if (!readAt(at, &value)) break;
        if (crashIsInSomeModule(where, value) && followsCall(value)) facts.returns[facts.returnCount++] = value;
    }
}

void gather(CrashFacts& facts, const EXCEPTION_POINTERS* info, const CrashPlaces& where) {
    const EXCEPTION_RECORD& record = *info->ExceptionRecord;
    const CONTEXT& context = *info->ContextRecord;
    facts.time = platformLocalTime();
    facts.code = record.ExceptionCode;
    facts.thread = GetCurrentThreadId();
    facts.address = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(record.ExceptionAddress));
    facts.parameterCount = record.NumberParameters < 2 ? record.NumberParameters : 2;
    for (std::uint32_t i = 0; i < facts.parameterCount; ++i)
        facts.parameters[i] = static_cast<std::uint32_t>(record.ExceptionInformation[i]);
    facts.eax = context.Eax;
    facts.ebx = context.Ebx;
    facts.ecx = context.Ecx;
    facts.edx = context.Edx;
    facts.esi = context.Esi;
    facts.edi = context.Edi;
    facts.ebp = context.Ebp;
    facts.esp = context.Esp;
    facts.eip = context.Eip;
    facts.eflags = context.EFlags;
    facts.lastHook = platformHookSlotValue();
    facts.clockKnown = hostImageMatches && readAt(kHostClockMs, &facts.hostClockMs);
    scanStack(facts, where);
}

// One fault's block at a time; a fault inside the handlers (the holder
// again) writes nothing more, and a wait for another thread's is bounded.
volatile LONG lockHolder = 0;

bool lockCrashes() {
    const LONG me = static_cast<LONG>(GetCurrentThreadId());
    if (lockHolder == me) return false;
    for (int waited = 0; InterlockedCompareExchange(&lockHolder, me, 0) != 0; ++waited) {
        if (waited > 2000) return false;
        Sleep(1);
    }
    return true;
}

void unlockCrashes() { InterlockedExchange(&lockHolder, 0); }

LONG blocksWritten = 0;

void writeBlock(const char* bytes, std::uint32_t length) {
    if (blocksWritten >= static_cast<LONG>(kCrashBlockLimit)) return;
    ++blocksWritten;
    platformLogAppendAtEnd(bytes, length);
}

// Blocks composed at a fault of the module's, waiting for what came of it.
struct Pending {
    volatile LONG thread;  // 0: free
    std::uint32_t code;
    HostAddr address;
    std::uint32_t length;
    char bytes[kCrashBlockSize];
};
constexpr std::uint32_t kPendingCapacity = 4;
Pending pending[kPendingCapacity];
char scratch[kCrashBlockSize];

Pending* pendingOf(DWORD thread) {
    for (Pending& p : pending)
        if (p.thread == static_cast<LONG>(thread)) return &p;
    return nullptr;
}

bool otherThreadsPending(DWORD thread) {
    for (const Pending& p : pending)
        if (p.thread != 0 && p.thread != static_cast<LONG>(thread)) return true;
    return false;
}

void finish(Pending& p, CrashOutcome outcome) {
    CrashText text{p.bytes, sizeof p.bytes, p.length};
    composeCrashOutcome(text, outcome);
    writeBlock(text.bytes, text.length);
    p.thread = 0;
}

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
PVOID vectoredHandler = nullptr;
bool installed = false;
// Handlers at work on a fault (the vectored handler's block, the filter's).
volatile LONG handlersRunning = 0;

LONG WINAPI onUnhandled(EXCEPTION_POINTERS* info);

// Whether this module's filter is still the one the system calls: set again
// and the one found put back where it is another's.
bool ownFilterOnTop() {
    const LPTOP_LEVEL_EXCEPTION_FILTER top = SetUnhandledExceptionFilter(onUnhandled);
    if (top != onUnhandled) SetUnhandledExceptionFilter(top);
    return top == onUnhandled;
}

// Faults, by their severity; the C++ runtime's exceptions are thrown on purpose.
bool isFault(DWORD code) { return (code & 0xC0000000u) == 0xC0000000u && code != 0xE06D7363u; }

LONG CALLBACK onException(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (!isFault(code)) return EXCEPTION_CONTINUE_SEARCH;
    const DWORD me = GetCurrentThreadId();
    const auto address = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(info->ExceptionRecord->ExceptionAddress));
    const CrashPlaces quick{ownBase, ownSize, nullptr, nullptr, 0, nullptr};
    const bool modulesFault = crashIsModules(quick, address);
    if (!modulesFault && pendingOf(me) == nullptr) return EXCEPTION_CONTINUE_SEARCH;

    const DWORD error = GetLastError();
    InterlockedIncrement(&handlersRunning);
    if (lockCrashes()) {
        Pending* earlier = pendingOf(me);
        const bool again = earlier != nullptr && earlier->code == code && earlier->address == address;
        if (earlier != nullptr && !again) finish(*earlier, CrashOutcome::GameWentOn);
        if (modulesFault && !again) {
            Pending* slot = pendingOf(0);
            if (slot != nullptr) {
                const CrashPlaces where = places(listModules());
                CrashFacts facts{};
                gather(facts, info, where);
                CrashText text{slot->bytes, sizeof slot->bytes, 0};
                composeCrashHead(text, facts, where);
                slot->code = code;
                slot->address = address;
                slot->length = text.length;
                slot->thread = static_cast<LONG>(me);
                if (!ownFilterOnTop()) finish(*slot, CrashOutcome::GamesOwnFilter);
            }
        }
        unlockCrashes();
    }
    InterlockedDecrement(&handlersRunning);
    SetLastError(error);
    return EXCEPTION_CONTINUE_SEARCH;
}

LONG WINAPI onUnhandled(EXCEPTION_POINTERS* info) {
    constexpr DWORD kThreadNaming = 0x406D1388;
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    const DWORD error = GetLastError();
    if (code != kThreadNaming) {
        InterlockedIncrement(&handlersRunning);
        const DWORD me = GetCurrentThreadId();
        const auto address =
            static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(info->ExceptionRecord->ExceptionAddress));
        if (lockCrashes()) {
            Pending* mine = pendingOf(me);
            if (mine != nullptr && mine->code == code && mine->address == address) {
                finish(*mine, CrashOutcome::ProcessEnding);
            } else {
                if (mine != nullptr) finish(*mine, CrashOutcome::GameWentOn);
                const CrashPlaces where = places(listModules());
                CrashFacts facts{};
                gather(facts, info, where);
                CrashText text{scratch, sizeof scratch, 0};
                composeCrashHead(text, facts, where);
                composeCrashOutcome(text, CrashOutcome::ProcessEnding);
                writeBlock(text.bytes, text.length);
            }
            unlockCrashes();
        }
        InterlockedDecrement(&handlersRunning);
        // Another thread's fault at the same moment: its block first, for a
        // second at most (and a few milliseconds for one on its way), before
        // the process ends; what still waits then ends with the process.
        for (int waited = 0; waited < 1000 && (waited < 20 || handlersRunning > 0 || otherThreadsPending(me));
             ++waited)
            Sleep(1);
        if (lockCrashes()) {
            for (Pending& p : pending)
                if (p.thread != 0) finish(p, CrashOutcome::ProcessEnding);
            unlockCrashes();
        }
    }
    SetLastError(error);
    return previousFilter != nullptr ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

void finishAll(DWORD onlyThread) {
    if (!lockCrashes()) return;
    for (Pending& p : pending)
        if (p.thread != 0 && (onlyThread == 0 || p.thread == static_cast<LONG>(onlyThread)))
            finish(p, CrashOutcome::GameWentOn);
    unlockCrashes();
}

}  // namespace

bool platformInstallCrashReport() {
    if (installed) return true;
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&platformInstallCrashReport), &self))
        return false;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(self);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(reinterpret_cast<const std::uint8_t*>(self) +
                                                                 dos->e_lfanew);
    ownBase = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(self));
    ownSize = nt->OptionalHeader.SizeOfImage;
    platformHookSlotCreate();
    // First among the vectored handlers, so that a fault of the module's is
    // seen before another's handler resumes it.
    vectoredHandler = AddVectoredExceptionHandler(1, onException);
    if (vectoredHandler == nullptr) return false;
    previousFilter = SetUnhandledExceptionFilter(onUnhandled);
    blocksWritten = 0;
    installed = true;
    return true;
}

void platformRemoveCrashReport(bool processEnding) {
    if (!installed) return;
    finishAll(0);
    if (processEnding) return;
    RemoveVectoredExceptionHandler(vectoredHandler);
    vectoredHandler = nullptr;
    // The earlier filter back, unless the game has put its own over this one.
    const LPTOP_LEVEL_EXCEPTION_FILTER top = SetUnhandledExceptionFilter(previousFilter);
    if (top != onUnhandled) SetUnhandledExceptionFilter(top);
    platformHookSlotRelease();
    installed = false;
}

void platformCrashThreadEnding() {
    if (installed && pendingOf(GetCurrentThreadId()) != nullptr) finishAll(GetCurrentThreadId());
}
