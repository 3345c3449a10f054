// The crash report's handlers (core/crash_report.h), which never change
// what happens next: the vectored handler always continues the search, and
// the unhandled-exception filter calls the filter that was there before it
// (or leaves the system's default) and returns what that returned, so the
// game's own handlers run as before, in the same order, and the process
// ends with the same code.
//
// The vectored handler sees every exception first; it keeps a fault in the
// module's own code or in bytes it patched and writes its block at once,
// before any handler of the game's runs: a process killed, a debugger that
// takes the fault or a game's filter that ends the process without calling
// this one's still leave the block. What came of it is written later as a
// line of its own, tied to the block by the fault's number and thread: the
// filter's chain returned (the process ends, or the filter before resumed
// it); the thread left the fault's frame (a later fault, its end, the
// module's detach: the game caught it); or the process ended first. Where a
// filter the game put over this one called it, that filter decides after it
// returns: the line says so, and the outcome stays open until the thread
// goes on or the process ends while it still handles the fault. The same
// fault again (code and address, on any thread) is counted at its site, not
// written again, and the count said with how many were not written. The
// filter writes a block for a fault that reaches it and was not written
// already; one that the filter before it may yet resume takes the room of
// faults that may be caught, or, where that is used up or the same fault
// has a block, is written (with this last one's registers and stack) only
// once that filter has let the process end. Warnings (a breakpoint, a
// single step) are no faults.
//
// Inside them: no heap, no lock of the kernel's or of the log's appends (a
// fault inside an append still writes its block), no wait on another thread
// of more than a few milliseconds (for a free workspace, a block being
// composed right then as the process ends), no wait to write at all, static
// buffers and a small stack (a stack overflow still writes its block), and
// memory that is not the module's read only through a copy that cannot
// fault. Each handler at work holds a workspace of its own, claimed with one
// interlocked exchange: two threads never share one, and a workspace left
// claimed by a fault that unwound through the handler is taken again by its
// thread's next fault (a fault inside the handler itself is left alone).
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
    return platformCopyReadable(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(address)), out, length);
}

namespace {

constexpr std::uint32_t kModuleCapacity = 128;
constexpr std::uint32_t kStackWindow = 1024;  // bytes of the stack copied at a time

// What a handler at work composes with.
struct Workspace {
    volatile LONG thread;  // 0: free
    HostAddr handlerStack;  // the claiming handler's stack pointer
    ModuleSpan modules[kModuleCapacity];
    ModuleSpan mainModule;
    bool mainModuleKnown;
    HostAddr stack[kStackWindow / 4];
    char bytes[kCrashBlockSize];
};
constexpr std::uint32_t kWorkspaceCount = 8;
Workspace workspaces[kWorkspaceCount];

// A bounded wait of a few milliseconds, by the performance counter (Sleep's
// timer ticks every 15.6 ms on Windows), yielding meanwhile.
struct ShortWait {
    LARGE_INTEGER frequency, start;
    ShortWait() {
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
    }
    bool goOn() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        if (now.QuadPart - start.QuadPart > frequency.QuadPart / 200) return false;  // 5 ms
        SwitchToThread();
        return true;
    }
};

HostAddr ownBase = 0;
std::uint32_t ownSize = 0;

HostAddr stackHere() {
    HostAddr esp;
    __asm__ volatile("movl %%esp, %0" : "=r"(esp));
    return esp;
}

// This thread's workspace; null where this thread is inside a handler
// already (a fault of the handler's own: nothing more is written for it),
// or where all are at work on other threads' faults for 5 ms.
Workspace* claimWorkspace() {
    const LONG me = static_cast<LONG>(GetCurrentThreadId());
    const HostAddr here = stackHere();
    for (Workspace& w : workspaces)
        if (w.thread == me) {
            if (here < w.handlerStack) return nullptr;
            // Left claimed by a fault that unwound through a handler: this
            // thread's stack is back above it.
            w.handlerStack = here;
            return &w;
        }
    for (const ShortWait wait;;) {
        for (Workspace& w : workspaces)
            if (InterlockedCompareExchange(&w.thread, me, 0) == 0) {
                w.handlerStack = here;
                return &w;
            }
        if (!wait.goOn()) return nullptr;
    }
}

void release(Workspace& w) { InterlockedExchange(&w.thread, 0); }

// The modules, from the loader's list in load order (its records as the
// start-up report reads them: platform/windows_report.cpp), every read a copy.
template <class T>
bool readAt(HostAddr address, T* out) {
    return platformCopyIfReadable(address, out, sizeof *out);
}

std::uint32_t listModules(Workspace& w) {
    HostAddr peb = 0, loaderData = 0;
    __asm__("movl %%fs:0x30, %0" : "=r"(peb));
    if (!readAt(peb + 0x0C, &loaderData)) return 0;
    const HostAddr head = loaderData + 0x0C;
    HostAddr link = 0;
    if (!readAt(head, &link)) return 0;
    const HostAddr mainBase = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(GetModuleHandleA(nullptr)));
    std::uint32_t count = 0;
    w.mainModuleKnown = false;
    for (int left = 4096; link != head && link != 0 && count < kModuleCapacity && left-- > 0;) {
        // Links at 0, image base at 0x18, size at 0x20, base name (length in
        // bytes, capacity, text) at 0x2C.
        std::uint8_t entry[0x34];
        if (!platformCopyIfReadable(link, entry, sizeof entry)) break;
        ModuleSpan& span = w.modules[count];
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
            w.mainModule = span;
            w.mainModuleKnown = true;
        }
        ++count;
        std::memcpy(&link, entry, 4);
    }
    return count;
}

// The version reader copies each of its reads itself.
bool versionOf(const ModuleSpan& module, FileVersion* version) {
    return moduleFileVersion(reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(module.base)),
                             module.size, version);
}

CrashPlaces places(Workspace& w) {
    const std::uint32_t count = listModules(w);
    return CrashPlaces{ownBase, ownSize, w.mainModuleKnown ? &w.mainModule : nullptr, w.modules, count, versionOf};
}

// Right after a call: E8 rel32, or FF /2 with a register, [reg], disp8 (with
// or without an index byte), disp32, or an index byte and disp32.
bool followsCall(HostAddr address) {
    std::uint8_t code[7];
    if (address < sizeof code || !platformCopyIfReadable(address - sizeof code, code, sizeof code)) return false;
    const auto callModRm = [](std::uint8_t b) { return (b & 0x38) == 0x10; };
    const auto withIndexAndByte = [](std::uint8_t b) { return (b & 0xC7) == 0x44; };
    return code[2] == 0xE8 || (code[5] == 0xFF && callModRm(code[6])) || (code[4] == 0xFF && callModRm(code[5])) ||
           (code[3] == 0xFF && callModRm(code[4]) && withIndexAndByte(code[4])) ||
           (code[1] == 0xFF && callModRm(code[2])) || (code[0] == 0xFF && callModRm(code[1]));
}

bool isReturn(const CrashPlaces& where, HostAddr value) {
    return crashIsInSomeModule(where, value) && followsCall(value);
}

bool listed(const CrashFacts& facts, HostAddr value) {
    for (std::uint32_t i = 0; i < facts.returnCount; ++i)
        if (facts.returns[i] == value) return true;
    return false;
}

// The return addresses of the fault's thread (this one): first along the
// frame-pointer chain from the fault's EBP while each frame lies above the
// last within the stack and returns right after a call; then the words
// between the fault's stack pointer and the stack's base (a bounded number
// of them) that do, copied a window at a time.
void scanStack(Workspace& w, CrashFacts& facts, const CrashPlaces& where) {
    HostAddr base = 0, limit = 0;
    __asm__("movl %%fs:4, %0" : "=r"(base));
    __asm__("movl %%fs:8, %0" : "=r"(limit));
    facts.returnCount = 0;
    facts.chained = 0;
    if (facts.esp < limit || facts.esp >= base) return;
    const HostAddr end = base - facts.esp > 64 * 1024 ? facts.esp + 64 * 1024 : base;
    for (HostAddr frame = facts.ebp; facts.returnCount < kCrashReturnAddresses;) {
        HostAddr pair[2];
        if (frame < facts.esp || frame > end - 8 || (frame & 3) != 0 || !platformCopyIfReadable(frame, pair, 8)) break;
        if (!isReturn(where, pair[1])) break;
        facts.returns[facts.returnCount++] = pair[1];
        if (pair[0] <= frame) break;
        frame = pair[0];
    }
    facts.chained = facts.returnCount;
    for (HostAddr at = facts.esp & ~3u; at < end && facts.returnCount < kCrashReturnAddresses;) {
        const std::uint32_t length = end - at < kStackWindow ? (end - at) & ~3u : kStackWindow;
        if (length == 0 || !platformCopyIfReadable(at, w.stack, length)) break;
        for (std::uint32_t i = 0; i < length / 4 && facts.returnCount < kCrashReturnAddresses; ++i)
            if (isReturn(where, w.stack[i]) && !listed(facts, w.stack[i])) facts.returns[facts.returnCount++] = w.stack[i];
        at += length;
    }
}

// A hook slot's value with this bit: no hook entered on the thread since
// its last fault (a hook's entry stores its own value without it).
constexpr std::uint32_t kSinceFault = 0x80000000u;

void gather(Workspace& w, CrashFacts& facts, const EXCEPTION_POINTERS* info, const CrashPlaces& where) {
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
    facts.lastHook = platformHookSlotValue() & ~kSinceFault;
    facts.clockKnown = hostImageMatches && readAt(kHostClockMs, &facts.hostClockMs);
    scanStack(w, facts, where);
}

void markFaultOnThread() {
    const std::uint32_t at = hookSlotOffset;
    if (at != 0) __asm__ volatile("movl %1, %%fs:(%0)" : : "r"(at), "r"(platformHookSlotValue() | kSinceFault));
}

// Blocks and outcome lines written, each kind within its bound.
volatile LONG caughtBlocks = 0, endingBlocks = 0, outcomeLines = 0;
volatile LONG faultNumbers = 0;

bool mayWrite(volatile LONG& count, std::uint32_t limit) {
    return static_cast<std::uint32_t>(InterlockedIncrement(&count)) <= limit;
}

// A time of day in one word, which threads may overwrite at once.
LONG packedTime(const LocalTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }
LocalTime unpackedTime(LONG seconds) {
    LocalTime t{};
    t.hour = static_cast<std::uint16_t>(seconds / 3600);
    t.minute = static_cast<std::uint16_t>(seconds / 60 % 60);
    t.second = static_cast<std::uint16_t>(seconds % 60);
    return t;
}

// Where faults happened, by code and address, on any thread: the first
// one's block stands for the later ones, which are counted, and the count is
// said in a line of its own where it grew, before the next block is written
// and as the process ends or the module is unloaded. A small table of its
// own; a fault at a site past it is written as any new one.
struct Site {
    volatile LONG state;  // 0: free, 1: being filled, 2: in use
    std::uint32_t code;
    HostAddr address;
    volatile LONG number, thread;  // its first block's; 0: none written yet
    volatile LONG count, written;  // faults there, and of them blocks in the log
    volatile LONG first, last;     // packedTime
    volatile LONG said;            // the count last said
};
constexpr std::uint32_t kSiteCapacity = 16;
Site sites[kSiteCapacity];

Site* siteOf(const EXCEPTION_RECORD& record, LONG now) {
    const std::uint32_t code = record.ExceptionCode;
    const auto address = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(record.ExceptionAddress));
    Site* found = nullptr;
    for (Site& s : sites)
        if (found == nullptr && s.state == 2 && s.code == code && s.address == address) found = &s;
    for (Site& s : sites)
        if (found == nullptr && InterlockedCompareExchange(&s.state, 1, 0) == 0) {
            s.code = code;
            s.address = address;
            s.first = now;
            InterlockedExchange(&s.state, 2);
            found = &s;
        }
    if (found != nullptr) {
        InterlockedIncrement(&found->count);
        InterlockedExchange(&found->last, now);
    }
    return found;
}

CrashRepeats repeatsOf(const Site& s) {
    return CrashRepeats{static_cast<std::uint32_t>(s.count), unpackedTime(s.first), unpackedTime(s.last),
                        static_cast<std::uint32_t>(s.written)};
}

void noteSiteBlock(Site* s, std::uint32_t number, DWORD thread) {
    if (s == nullptr) return;
    InterlockedIncrement(&s->written);
    if (InterlockedCompareExchange(&s->thread, static_cast<LONG>(thread), 0) == 0)
        InterlockedExchange(&s->number, static_cast<LONG>(number));
}

// Each site's count where it grew and some of its faults have no block of
// their own (but the one of a block about to be written).
void sayRepeats(Workspace& w, const Site* except) {
    for (Site& s : sites) {
        const LONG count = s.count;
        if (&s == except || s.state != 2 || s.number == 0 || count <= s.written || count <= s.said) continue;
        if (InterlockedExchange(&s.said, count) >= count) continue;
        if (!mayWrite(outcomeLines, kCrashOutcomeLimit)) return;
        CrashText text{w.bytes, kCrashOutcomeSize, 0};
        composeCrashRepeatCount(text, static_cast<std::uint32_t>(s.number), static_cast<std::uint32_t>(s.thread),
                                repeatsOf(s));
        platformLogAppendAtEnd(text.bytes, text.length);
    }
}

// A fault of the module's, or one that reached the filter, whose outcome is
// still to be written; one a thread, each touched by its own thread but for
// the process's end.
struct Pending {
    volatile LONG thread;  // 0: free
    volatile LONG open;    // 1 while its outcome is to be written
    volatile LONG notCaught;  // its thread is in the unhandled-exception filter, whose verdict is the last word
    volatile LONG overFilter;  // a filter over the module's called it: that one decides, unseen
    bool written;             // its block is in the log
    bool repeat;              // its site has a block already, whose number it takes
    std::uint32_t number, code;
    HostAddr address;
    Site* site;
    // The dispatcher's record of the last of it on the thread's stack, and
    // two of its fields: while they are still there below the thread's
    // stack pointer, its handlers are still at work.
    HostAddr context;
    std::uint32_t contextEip, contextEsp;
    HostAddr threadBlock;
};
constexpr std::uint32_t kPendingCapacity = 32;
Pending pending[kPendingCapacity];

Pending* pendingOf(DWORD thread) {
    for (Pending& p : pending)
        if (p.thread == static_cast<LONG>(thread)) return &p;
    return nullptr;
}

void notePlace(Pending& p, const EXCEPTION_POINTERS* info) {
    p.context = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(info->ContextRecord));
    p.contextEip = info->ContextRecord->Eip;
    p.contextEsp = info->ContextRecord->Esp;
}

// A fault new on the thread, at its site (counted there).
Pending* claimPending(DWORD thread, const EXCEPTION_POINTERS* info, bool notCaught) {
    Pending* p = nullptr;
    for (Pending& q : pending)
        if (p == nullptr && InterlockedCompareExchange(&q.thread, static_cast<LONG>(thread), 0) == 0) p = &q;
    if (p == nullptr) return nullptr;
    p->code = info->ExceptionRecord->ExceptionCode;
    p->address = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(info->ExceptionRecord->ExceptionAddress));
    p->site = siteOf(*info->ExceptionRecord, packedTime(platformLocalTime()));
    p->written = false;
    p->notCaught = notCaught ? 1 : 0;
    p->overFilter = 0;
    notePlace(*p, info);
    __asm__("movl %%fs:0x18, %0" : "=r"(p->threadBlock));
    // A fault seen before keeps the number of its first block.
    p->repeat = p->site != nullptr && p->site->number != 0;
    p->number = p->repeat ? static_cast<std::uint32_t>(p->site->number)
                          : static_cast<std::uint32_t>(InterlockedIncrement(&faultNumbers));
    p->open = 1;
    return p;
}

// Whether the thread's handlers are still at work on p, seen from a point
// of the same thread whose stack is at stack (a later fault's record, or
// the stack pointer now).
bool stillHandling(const Pending& p, HostAddr stack) {
    if (stack >= p.context) return false;
    std::uint32_t at[2];
    return readAt(p.context + offsetof(CONTEXT, Eip), &at[0]) && readAt(p.context + offsetof(CONTEXT, Esp), &at[1]) &&
           at[0] == p.contextEip && at[1] == p.contextEsp;
}

void writeOutcomeLine(Workspace& w, const Pending& p, CrashOutcome outcome) {
    if (!p.written || !mayWrite(outcomeLines, kCrashOutcomeLimit)) return;
    CrashText text{w.bytes, kCrashOutcomeSize, 0};
    composeCrashOutcome(text, p.number, static_cast<std::uint32_t>(p.thread), outcome, nullptr);
    platformLogAppendAtEnd(text.bytes, text.length);
}

void writeOutcome(Workspace& w, Pending& p, CrashOutcome outcome) {
    if (InterlockedExchange(&p.open, 0) != 0) writeOutcomeLine(w, p, outcome);
}

void finishOwn(Workspace& w, Pending& p, CrashOutcome outcome) {
    writeOutcome(w, p, outcome);
    InterlockedExchange(&p.thread, 0);
}

// The thread went on after the fault: the game caught it, or the filter
// over the module's let it go on.
CrashOutcome wentOn(const Pending& p) { return p.overFilter != 0 ? CrashOutcome::OverFilterWentOn : CrashOutcome::GameWentOn; }

bool sameFault(const Pending& p, const EXCEPTION_POINTERS* info) {
    return p.code == info->ExceptionRecord->ExceptionCode &&
           p.address == static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(info->ExceptionRecord->ExceptionAddress));
}

HostAddr contextOf(const EXCEPTION_POINTERS* info) {
    return static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(info->ContextRecord));
}

// A thread's earlier fault, as a new one comes on it.
void finishEarlier(Workspace& w, Pending& p, const EXCEPTION_POINTERS* info) {
    finishOwn(w, p, stillHandling(p, contextOf(info)) ? CrashOutcome::AnotherFaultUnknown : wentOn(p));
}

// The block of a fault into the workspace and the log: head, repeats where
// there were some, the line that ties it to its outcome.
bool writeBlock(Workspace& w, const EXCEPTION_POINTERS* info, Pending& p, CrashSeen seen) {
    sayRepeats(w, p.site);
    const CrashPlaces where = places(w);
    CrashFacts facts{};
    gather(w, facts, info, where);
    facts.number = p.number;
    CrashText text{w.bytes, sizeof w.bytes, 0};
    composeCrashHead(text, facts, where);
    if (p.site != nullptr && p.site->count > 1) composeCrashRepeats(text, repeatsOf(*p.site));
    composeCrashTail(text, p.number, facts.thread, seen);
    p.written = platformLogAppendAtEnd(w.bytes, text.length);
    if (p.written) noteSiteBlock(p.site, p.number, GetCurrentThreadId());
    return p.written;
}

// A fault of the module's, or any on a thread with one pending, at first chance.
void onFirstChance(Workspace& w, const EXCEPTION_POINTERS* info, bool modulesFault) {
    const DWORD me = GetCurrentThreadId();
    if (Pending* mine = pendingOf(me)) finishEarlier(w, *mine, info);
    if (!modulesFault) return;
    Pending* p = claimPending(me, info, false);
    if (p == nullptr) return;
    // The same fault again is counted at its site. Past the bound nothing is
    // composed: it could not be written.
    if (!p->repeat && mayWrite(caughtBlocks, kCrashCaughtBlockLimit)) writeBlock(w, info, *p, CrashSeen::FirstChance);
    markFaultOnThread();
}

// Whether another thread has entered a hook since its pending fault.
bool wentOnSince(const Pending& p) {
    std::uint32_t slot = 0;
    return hookSlotOffset != 0 && readAt(p.threadBlock + hookSlotOffset, &slot) && (slot & kSinceFault) == 0;
}

// A block being composed on another thread right now gets a few
// milliseconds to reach the log before the process ends; one left claimed
// by a fault that unwound waits no longer than that.
void letCompositionsFinish() {
    const LONG me = static_cast<LONG>(GetCurrentThreadId());
    for (const ShortWait wait;;) {
        bool busy = false;
        for (const Workspace& w : workspaces) busy = busy || (w.thread != 0 && w.thread != me);
        if (!busy || !wait.goOn()) return;
    }
}

// Other threads' faults as the process ends: one whose thread is in the
// filter too was not caught; one whose thread entered a hook since went on.
void finishOthers(Workspace& w, bool processEnding) {
    const LONG me = static_cast<LONG>(GetCurrentThreadId());
    for (Pending& p : pending) {
        if (p.thread == 0 || p.thread == me || p.open == 0) continue;
        const bool over = p.overFilter != 0;
        const CrashOutcome outcome = p.notCaught != 0 && !over ? CrashOutcome::ProcessEnding
                                     : wentOnSince(p)          ? (processEnding && !over ? CrashOutcome::StillRunning : wentOn(p))
                                     : !processEnding          ? CrashOutcome::UnloadedUnknown
                                     : over                    ? CrashOutcome::OverFilterEndedUnknown
                                                               : CrashOutcome::EndedUnknown;
        writeOutcome(w, p, outcome);
    }
}

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
PVOID vectoredHandler = nullptr;
bool installed = false;

// Exceptions by their severity: errors are faults (but the C++ runtime's
// exceptions, thrown on purpose, for the vectored handler); warnings (a
// breakpoint, a single step, a guard page) and information (a thread's
// name) are not.
bool isError(DWORD code) { return (code & 0xC0000000u) == 0xC0000000u; }
bool isFault(DWORD code) { return isError(code) && code != 0xE06D7363u; }

LONG CALLBACK onException(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (!isFault(code)) return EXCEPTION_CONTINUE_SEARCH;
    const auto address = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(info->ExceptionRecord->ExceptionAddress));
    const CrashPlaces quick{ownBase, ownSize, nullptr, nullptr, 0, nullptr};
    const bool modulesFault = crashIsModules(quick, address);
    if (!modulesFault && pendingOf(GetCurrentThreadId()) == nullptr) return EXCEPTION_CONTINUE_SEARCH;

    const DWORD error = GetLastError();
    if (Workspace* w = claimWorkspace()) {
        onFirstChance(*w, info, modulesFault);
        release(*w);
    }
    SetLastError(error);
    return EXCEPTION_CONTINUE_SEARCH;
}

// The system's modules that may call the unhandled-exception filter it was
// given: the one that holds UnhandledExceptionFilter (which may be a thunk
// into another), the kernel's and the native layer's; none known: all.
struct Span {
    HostAddr base;
    std::uint32_t size;
};
Span systemModules[4];

Span spanOf(HMODULE module) {
    const auto base = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(module));
    std::uint32_t headers = 0, size = 0;
    if (module == nullptr || !readAt(base + 0x3C, &headers) || !readAt(base + headers + 0x50, &size)) return Span{0, 0};
    return Span{base, size};
}

void findSystemModules() {
    HMODULE kernel = GetModuleHandleA("KERNEL32.dll");
    FARPROC filter = kernel != nullptr ? GetProcAddress(kernel, "UnhandledExceptionFilter") : nullptr;
    HMODULE holder = nullptr;
    if (filter != nullptr)
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(filter), &holder);
    const HMODULE modules[] = {holder, kernel, GetModuleHandleA("kernelbase.dll"), GetModuleHandleA("ntdll.dll")};
    for (std::uint32_t i = 0; i < 4; ++i) systemModules[i] = spanOf(modules[i]);
}

// Whether the system called the filter (its verdict then is the last word),
// by where the call returns to; else a filter put over it did, as the one
// before it, and decides what comes of the fault once it is back.
bool calledBySystem(HostAddr returnsTo) {
    bool known = false;
    for (const Span& span : systemModules) {
        if (span.size != 0 && returnsTo - span.base < span.size) return true;
        known = known || span.size != 0;
    }
    return !known;
}

// A fault new to the thread that reached the filter: its block at once
// where it may end the process without the module seeing it again, held
// (written only if the filter before this one lets it end the process)
// where this filter will know and the same fault has a block already or
// the room for faults that may yet go on is used up.
Pending* reachedFilter(Workspace& w, const EXCEPTION_POINTERS* info, bool mayGoOn, bool over, bool* held) {
    Pending* p = claimPending(GetCurrentThreadId(), info, true);
    if (p == nullptr) return nullptr;
    markFaultOnThread();
    // Where this filter will not learn what came of it (the process ends
    // now, or a filter over this one decides), the block cannot wait.
    const bool cannotWait = !mayGoOn || over;
    *held = false;
    if (!p->repeat && mayGoOn && mayWrite(caughtBlocks, kCrashCaughtBlockLimit)) {
        writeBlock(w, info, *p, CrashSeen::NotCaught);
    } else if (cannotWait) {
        if (mayWrite(endingBlocks, kCrashBlockLimit - kCrashCaughtBlockLimit)) writeBlock(w, info, *p, CrashSeen::NotCaught);
    } else {
        *held = true;
    }
    return p;
}

// A fault no handler of the game's took: its block, unless the vectored
// handler wrote the same one already or it is to be held; then the earlier
// filter's say; then the outcome from what that returned, where the system
// called this filter. Called by a filter put over this one, the outcome
// stays open: that filter decides, and what it decided shows later (the
// thread going on, or the process ending while it still handles the fault).
LONG WINAPI onUnhandled(EXCEPTION_POINTERS* info) {
    const auto returnsTo = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
    if (!isError(info->ExceptionRecord->ExceptionCode))
        return previousFilter != nullptr ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
    DWORD error = GetLastError();
    const DWORD me = GetCurrentThreadId();
    const bool over = !calledBySystem(returnsTo);
    const bool mayGoOn = over || previousFilter != nullptr;
    const std::uint32_t endingRoom = kCrashBlockLimit - kCrashCaughtBlockLimit;
    Pending* mine = pendingOf(me);
    bool held = false;  // its block is written once the fault is known to end the process
    if (Workspace* w = claimWorkspace()) {
        if (mine != nullptr && sameFault(*mine, info)) {
            InterlockedExchange(&mine->notCaught, 1);
            held = !mine->written;
            if (held && (!mayGoOn || over)) {
                if (mayWrite(endingBlocks, endingRoom)) writeBlock(*w, info, *mine, CrashSeen::NotCaught);
                held = false;
            }
        } else {
            if (mine != nullptr) finishEarlier(*w, *mine, info);
            mine = reachedFilter(*w, info, mayGoOn, over, &held);
        }
        release(*w);
    }
    SetLastError(error);
    const LONG decided = previousFilter != nullptr ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
    error = GetLastError();
    if (Workspace* w = claimWorkspace()) {
        if (over) {
            if (mine != nullptr) {
                InterlockedExchange(&mine->overFilter, 1);
                InterlockedExchange(&mine->notCaught, 0);
                if (mine->open != 0) writeOutcomeLine(*w, *mine, CrashOutcome::OverFilterCalled);
            }
        } else if (decided == EXCEPTION_CONTINUE_EXECUTION) {
            if (mine != nullptr) finishOwn(*w, *mine, CrashOutcome::ResumedByFilter);
        } else {
            if (mine != nullptr && held && mayWrite(endingBlocks, endingRoom))
                writeBlock(*w, info, *mine, CrashSeen::NotCaught);
            if (mine != nullptr) finishOwn(*w, *mine, CrashOutcome::ProcessEnding);
            letCompositionsFinish();
            finishOthers(*w, true);
            sayRepeats(*w, nullptr);
        }
        release(*w);
    }
    SetLastError(error);
    return decided;
}

// The filter the system is given: a few bytes of memory of their own that
// jump to where target points (this module's filter while it is loaded, the
// filter that was there before it once it is unloaded; none: "continue the
// search"), so that a filter of the game's put over this one and calling it
// as the one before never reaches unmapped code. They are never freed.
//   mov eax, [target]; test eax, eax; jz +2; jmp eax; xor eax, eax; ret 4
struct FilterStub {
    std::uint8_t* code;
    volatile LONG* target;
};

FilterStub makeFilterStub() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const DWORD page = system.dwPageSize;
    auto* memory = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (memory == nullptr) return FilterStub{nullptr, nullptr};
    auto* target = reinterpret_cast<volatile LONG*>(memory + page);
    const auto targetAt = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(target));
    const std::uint8_t code[] = {0xA1, static_cast<std::uint8_t>(targetAt), static_cast<std::uint8_t>(targetAt >> 8),
                                 static_cast<std::uint8_t>(targetAt >> 16), static_cast<std::uint8_t>(targetAt >> 24),
                                 0x85, 0xC0, 0x74, 0x02, 0xFF, 0xE0, 0x31, 0xC0, 0xC2, 0x04, 0x00};
    std::memcpy(memory, code, sizeof code);
    DWORD was = 0;
    if (!VirtualProtect(memory, page, PAGE_EXECUTE_READ, &was)) {
        VirtualFree(memory, 0, MEM_RELEASE);
        return FilterStub{nullptr, nullptr};
    }
    FlushInstructionCache(GetCurrentProcess(), memory, sizeof code);
    return FilterStub{memory, target};
}

FilterStub filterStub{nullptr, nullptr};

LONG targetOf(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
    return static_cast<LONG>(reinterpret_cast<std::uintptr_t>(filter));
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
    filterStub = makeFilterStub();
    if (filterStub.code == nullptr) return false;
    platformHookSlotCreate();
    findSystemModules();
    // First among the vectored handlers, so that a fault of the module's is
    // seen before another's handler resumes it.
    vectoredHandler = AddVectoredExceptionHandler(1, onException);
    if (vectoredHandler == nullptr) return false;
    InterlockedExchange(filterStub.target, targetOf(onUnhandled));
    previousFilter = SetUnhandledExceptionFilter(reinterpret_cast<LPTOP_LEVEL_EXCEPTION_FILTER>(filterStub.code));
    installed = true;
    return true;
}

void platformRemoveCrashReport(bool processEnding) {
    if (!installed) return;
    if (Workspace* w = claimWorkspace()) {
        if (Pending* mine = pendingOf(GetCurrentThreadId())) {
            // Still handling its fault as the process ends: where a filter
            // over the module's had it, that one did not resume it.
            const CrashOutcome unknown = !processEnding         ? CrashOutcome::UnloadedUnknown
                                         : mine->overFilter != 0 ? CrashOutcome::OverFilterEnded
                                                                 : CrashOutcome::EndedUnknown;
            finishOwn(*w, *mine, stillHandling(*mine, stackHere()) ? unknown : wentOn(*mine));
        }
        finishOthers(*w, processEnding);
        sayRepeats(*w, nullptr);
        release(*w);
    }
    if (processEnding) return;
    RemoveVectoredExceptionHandler(vectoredHandler);
    vectoredHandler = nullptr;
    // The filter stays where it is (another may be over it by now), and
    // passes on to the one before.
    InterlockedExchange(filterStub.target, targetOf(previousFilter));
    platformHookSlotRelease();
    installed = false;
}

void platformCrashThreadEnding() {
    if (!installed || pendingOf(GetCurrentThreadId()) == nullptr) return;
    if (Workspace* w = claimWorkspace()) {
        if (Pending* mine = pendingOf(GetCurrentThreadId())) finishOwn(*w, *mine, wentOn(*mine));
        release(*w);
    }
}
