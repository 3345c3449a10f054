// A stand-in host that loads Tamrix.dll with the Log setting given and then
// faults in one way, named on its command line, in a process of its own:
//
//   crash_host.exe CASE LOG
//
// It writes Tamrix.ini (LOG for [System] Log) in its current directory and
// loads the DLL. What it exits with is what the fault leaves (the system's
// default, or the game's own filter); 0 when the game goes on. Wine's
// debugger is kept out of it as a game's players would have Windows' error
// box off (SEM_NOGPFAULTERRORBOX); the exit code stays the fault's.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "win32/stand_in_host.h"

extern "C" int catchFaults(void (*fn)(void*), void* arg);
extern "C" std::uint32_t lastCaughtAddress;
extern "C" std::uint32_t faultAtOneSite(const void* address, std::uint32_t mark);
extern "C" void callThroughTable(void (*const* table)());
extern "C" char afterIndexedCall[];
extern "C" void faultWithFrame();
extern "C" void singleStepInto(void (*fn)());

namespace {

constexpr HostAddr kInvalidRecord = 0xDEAD0000;

// The motion hook with a body pointer that is not null but points nowhere.
void faultInHook(void*) {
    hostWrite<HostAddr>(kMotionContext + kMotionBodyState, kInvalidRecord);
    HostSiteEntry entry = siteEntry(kMotionSite, kMotionContext, 0, 1.0f / 30.0f, 1000.0f);
    enterHostSite(&entry);
}

// The jam stub's first instruction (mov eax, [esi+3Ch], bytes the module
// wrote) with ESI pointing nowhere.
void faultInPatchedSite(void*) {
    HostSiteEntry entry = siteEntry(kUnjamSite, kInvalidRecord, 0);
    enterHostSite(&entry);
}

__attribute__((noinline)) void faultInHostCode(void*) { *reinterpret_cast<volatile int*>(std::uintptr_t{16}) = 1; }

void faultInOtherModule(void*) {
    HMODULE other = LoadLibraryA("FaultModule.dll");
    auto* fault = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(other, "faultInOtherModule")));
    if (fault == nullptr) ExitProcess(90);
    fault();
}

__attribute__((noinline)) int recurse(volatile int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return recurse(depth + 1) + frame[0];
}

// Room for the system's own handling after the overflow, as Windows leaves
// it (Wine's search for a debugger needs more than its default).
void overflowHostStack(void*) {
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
    recurse(0);
}

// The same at the stack guarantee a thread gets by default.
void overflowHostStackByDefault(void*) { recurse(0); }

// A routed FindFirstFileA (with Log 2 through the request log's wrapper, whose
// frame the stack probe ___chkstk_ms commits page by page) from a thread
// whose stack is all but used up: the module's own code overflows it.
using FindFirstFileFn = HANDLE(WINAPI*)(LPCSTR, LPWIN32_FIND_DATAA);
__attribute__((noinline)) int findNearTheEnd(volatile int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    HostAddr esp, reserved;
    __asm__ volatile("movl %%esp, %0" : "=r"(esp));
    __asm__ volatile("movl %%fs:0xE0C, %0" : "=r"(reserved));  // the stack's reservation's base
    if (esp - reserved > 20 * 1024) return findNearTheEnd(depth + 1) + frame[0];
    WIN32_FIND_DATAA found;
    const auto find = reinterpret_cast<FindFirstFileFn>(std::uintptr_t{hostRead<HostAddr>(kHostFindFirstFileSlot)});
    HANDLE handle = find("no such file here.*", &found);
    if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    return frame[0];
}

DWORD WINAPI overflowInTheModule(void*) {
    findNearTheEnd(0);
    return 0;
}

void overflowModuleStack(void*) {
    HANDLE thread = CreateThread(nullptr, 256 * 1024, overflowInTheModule, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                 nullptr);
    WaitForSingleObject(thread, INFINITE);
}

void raiseThreadName(void*) { RaiseException(0x406D1388, 0, 0, nullptr); }
void raiseCppException(void*) { RaiseException(0xE06D7363, EXCEPTION_NONCONTINUABLE, 0, nullptr); }

LONG WINAPI gamesFilter(EXCEPTION_POINTERS*) {
    std::fputs("the game's filter ran\n", stdout);
    std::fflush(stdout);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Two threads that fault in the hook at the same moment.
volatile LONG ready = 0;
DWORD WINAPI faultTogether(void* stack) {
    InterlockedIncrement(&ready);
    while (ready < 2) {
    }
    HostSiteEntry& entry = *static_cast<HostSiteEntry*>(stack);
    enterHostSite(&entry);
    return 0;
}

void faultInTwoThreads(void*) {
    hostWrite<HostAddr>(kMotionContext + kMotionBodyState, kInvalidRecord);
    static HostSiteEntry entries[2] = {siteEntry(kMotionSite, kMotionContext, 0, 1.0f / 30.0f, 1000.0f),
                                       siteEntry(kMotionSite, kMotionContext, 4, 1.0f / 30.0f, 1000.0f)};
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i) threads[i] = CreateThread(nullptr, 0, faultTogether, &entries[i], 0, nullptr);
    WaitForMultipleObjects(2, threads, TRUE, INFINITE);
}

// The host's CreateFileA import slot called with a name that is not null
// but points nowhere (with Log 2 through the request log's wrapper).
void faultInRoutedOpen(void*) {
    using CreateFileFn = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    const auto open = reinterpret_cast<CreateFileFn>(std::uintptr_t{hostRead<HostAddr>(kHostCreateFileSlot)});
    open(reinterpret_cast<LPCSTR>(std::uintptr_t{kInvalidRecord}), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Another thread holds the process heap's lock while the hook faults: it
// notes in heap-held.txt whether the crash block reached Tamrix.log before
// it lets the heap go (after three seconds at most).
volatile LONG heapHeld = 0;
char logBytes[64 * 1024];
DWORD WINAPI holdHeap(void*) {
    HeapLock(GetProcessHeap());
    heapHeld = 1;
    bool written = false;
    for (int waited = 0; waited < 300 && !written; ++waited) {
        Sleep(10);
        HANDLE log = CreateFileA("Tamrix.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD read = 0;
        if (log != INVALID_HANDLE_VALUE && ReadFile(log, logBytes, sizeof logBytes - 1, &read, nullptr)) {
            logBytes[read] = '\0';
            written = std::strstr(logBytes, ": the process is ending") != nullptr;
        }
        if (log != INVALID_HANDLE_VALUE) CloseHandle(log);
    }
    HANDLE note = CreateFileA("heap-held.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const char* text = written ? "written while the heap was held" : "not written while the heap was held";
    DWORD wrote = 0;
    WriteFile(note, text, static_cast<DWORD>(std::strlen(text)), &wrote, nullptr);
    CloseHandle(note);
    HeapUnlock(GetProcessHeap());
    return 0;
}

void faultWhileTheHeapIsHeld(void*) {
    CreateThread(nullptr, 0, holdHeap, nullptr, 0, nullptr);
    while (heapHeld == 0) Sleep(1);
    faultInHook(nullptr);
}

HMODULE tamrix = nullptr;

void caught(void (*fn)(void*)) {
    if (catchFaults(fn, nullptr) != 1) ExitProcess(91);
}

// A routed open of an existing file through the host's slot: the file
// routing hook entered, nothing faulting.
void openThroughTheHost() {
    using CreateFileFn = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    const auto open = reinterpret_cast<CreateFileFn>(std::uintptr_t{hostRead<HostAddr>(kHostCreateFileSlot)});
    HANDLE file = open("Tamrix.ini", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

// The game's own code faulting again and again under its own guard, with
// return addresses into FaultModule.dll's code on the stack above it, whose
// page another thread flips between no access and read-only: the crash
// handler reads those bytes while their rights change.
volatile LONG flipping = 1;
DWORD WINAPI flipPage(void* page) {
    for (DWORD was = 0; flipping != 0;) {
        VirtualProtect(page, 1, PAGE_NOACCESS, &was);
        VirtualProtect(page, 1, PAGE_EXECUTE_READ, &was);
    }
    return 0;
}

template <int kWords = 64>
__attribute__((noinline)) void caughtUnderWords(HostAddr word, void (*fn)(void*)) {
    volatile HostAddr words[kWords];
    for (auto& w : words) w = word;
    caught(fn);
    words[0] = 0;
}

// The same under 8192 words (32 KiB of the stack the handler scans), and
// the fault that ends the process under them too: the handler copies the
// bytes before each word's address (a call there?) while their page flips.
__attribute__((noinline)) void crashUnderWords(HostAddr word, void (*fn)(void*)) {
    volatile HostAddr words[8192];
    for (auto& w : words) w = word;
    fn(nullptr);
    words[0] = 0;
}

// Each fault the game catches must be its own, at the hook's one address: a
// fault of the handler's own (a read of the flipping page that faulted)
// would be caught by the game's handler in its place, and is printed. 300
// faults, or as many as 20 seconds take.
void faultsWhileAPageFlips() {
    HMODULE other = LoadLibraryA("FaultModule.dll");
    auto* code = reinterpret_cast<std::uint8_t*>(GetProcAddress(other, "faultInOtherModule"));
    if (code == nullptr) ExitProcess(90);
    void* page = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(code) & ~std::uintptr_t{0xFFF});
    HANDLE flipper = CreateThread(nullptr, 0, flipPage, page, 0, nullptr);
    const DWORD start = GetTickCount();
    std::uint32_t hookFault = 0;
    int faults = 0;
    for (; faults < 300 && GetTickCount() - start < 20000; ++faults) {
        caughtUnderWords<8192>(static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(code)) + 7, faultInHook);
        if (faults == 0) hookFault = lastCaughtAddress;
        if (lastCaughtAddress != hookFault) std::printf("the game caught a fault not its own at 0x%X\n", lastCaughtAddress);
    }
    if (faults < 300) std::printf("%d faults\n", faults);
    crashUnderWords(static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(code)) + 7, faultInPatchedSite);
    flipping = 0;
    WaitForSingleObject(flipper, INFINITE);
}

// Six threads that fault in the hook at the same moment and each catch it,
// with words into FaultModule.dll's code on the stack above them that the
// handler looks at (so that each block takes a while to compose).
volatile LONG atTheStart = 0;
HostAddr wordIntoOtherModule = 0;
DWORD WINAPI faultAtOnceAndCatch(void*) {
    InterlockedIncrement(&atTheStart);
    while (atTheStart < 6) {
    }
    caughtUnderWords(wordIntoOtherModule, faultInHook);
    return 0;
}

void sixThreadsCatchAtOnce() {
    HMODULE other = LoadLibraryA("FaultModule.dll");
    auto* code = reinterpret_cast<std::uint8_t*>(GetProcAddress(other, "faultInOtherModule"));
    if (code == nullptr) ExitProcess(90);
    wordIntoOtherModule = static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(code)) + 7;
    HANDLE threads[6];
    for (HANDLE& thread : threads) thread = CreateThread(nullptr, 0, faultAtOnceAndCatch, nullptr, 0, nullptr);
    WaitForMultipleObjects(6, threads, TRUE, INFINITE);
}

// A worker thread that catches its fault in the hook and goes on entering
// a hook, while the main thread crashes in the game's own code.
volatile LONG workerCaught = 0;
DWORD WINAPI catchAndGoOn(void*) {
    caught(faultInHook);
    for (;;) {
        openThroughTheHost();
        workerCaught = 1;
        Sleep(1);
    }
}

void crashWhileAWorkerRuns() {
    CreateThread(nullptr, 0, catchAndGoOn, nullptr, 0, nullptr);
    while (workerCaught == 0) Sleep(1);
    faultInHostCode(nullptr);
}

// A game that runs (its log held open) until go-on.txt appears in its
// folder, a minute at most: the first of two games in one folder.
void runUntilToldToGoOn() {
    for (int waited = 0; waited < 3000 && GetFileAttributesA("go-on.txt") == INVALID_FILE_ATTRIBUTES; ++waited) Sleep(20);
}

// Thousands of opens of names of their own, a fault in the module's routed
// open that the game catches, and thousands more: with Log 2 the block
// stands amid some 250 KB of request lines.
void opensOfTheirOwn(int from, int count) {
    using CreateFileFn = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    const auto open = reinterpret_cast<CreateFileFn>(std::uintptr_t{hostRead<HostAddr>(kHostCreateFileSlot)});
    for (int i = from; i < from + count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "data\\no such file %05d.dat", i);
        HANDLE file = open(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
}

void caughtAmidRequests() {
    opensOfTheirOwn(0, 1800);
    caught(faultInRoutedOpen);
    opensOfTheirOwn(1800, 1800);
}

// The game's filter there before start-up resumes the hook's fault, with the
// record the hook reads pointed at zeros.
alignas(16) std::uint8_t zeros[4096];
LONG WINAPI resumingFilter(EXCEPTION_POINTERS* info) {
    std::fputs("the game's filter resumed it\n", stdout);
    std::fflush(stdout);
    CONTEXT& context = *info->ContextRecord;
    for (DWORD* r : {&context.Eax, &context.Ebx, &context.Ecx, &context.Edx, &context.Esi, &context.Edi})
        if ((*r & 0xFFFF0000u) == kInvalidRecord) *r = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(zeros));
    hostWrite<HostAddr>(kMotionContext + kMotionBodyState, static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(zeros)));
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The game's filter over the module's, calling it as the one before.
LPTOP_LEVEL_EXCEPTION_FILTER before = nullptr;
LONG WINAPI chainingFilter(EXCEPTION_POINTERS* info) {
    std::fputs("the game's filter ran\n", stdout);
    std::fflush(stdout);
    if (before != nullptr) before(info);
    std::fputs("the game's filter ran to its end\n", stdout);
    std::fflush(stdout);
    return EXCEPTION_EXECUTE_HANDLER;
}

// The game's filter over the module's, calling it as the one before, then
// mending the hook's fault and going on.
LONG WINAPI mendingFilter(EXCEPTION_POINTERS* info) {
    if (before != nullptr) before(info);
    return resumingFilter(info);
}

// The same filter ending the process itself once the module's is back.
LONG WINAPI exitingFilter(EXCEPTION_POINTERS* info) {
    if (before != nullptr) before(info);
    std::fputs("the game's filter ends the process\n", stdout);
    std::fflush(stdout);
    ExitProcess(3);
}

// The game's filter there before start-up mends three faults of its own
// code at one site and lets the fourth end the process.
const void* const kNowhere = reinterpret_cast<const void*>(std::uintptr_t{kInvalidRecord});
volatile LONG mended = 0;
LONG WINAPI mendsThree(EXCEPTION_POINTERS* info) {
    CONTEXT& context = *info->ContextRecord;
    if (InterlockedIncrement(&mended) > 3 || context.Ecx != kInvalidRecord) return EXCEPTION_EXECUTE_HANDLER;
    context.Ecx = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(zeros));
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The host's CreateFileA slot called from many threads at once with Log 2,
// each with names of its own that no file has: each call logs one line.
constexpr int kAppendingThreads = 8, kNamesEach = 200;
volatile LONG appendersReady = 0;
DWORD WINAPI openNames(void* which) {
    using CreateFileFn = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    const auto open = reinterpret_cast<CreateFileFn>(std::uintptr_t{hostRead<HostAddr>(kHostCreateFileSlot)});
    InterlockedIncrement(&appendersReady);
    while (appendersReady < kAppendingThreads) {
    }
    for (int i = 0; i < kNamesEach; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "t%d-n%d.missing", static_cast<int>(reinterpret_cast<std::intptr_t>(which)), i);
        HANDLE file = open(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    return 0;
}

void manyThreadsAppend() {
    HANDLE threads[kAppendingThreads];
    for (int i = 0; i < kAppendingThreads; ++i)
        threads[i] = CreateThread(nullptr, 0, openNames, reinterpret_cast<void*>(std::intptr_t{i}), 0, nullptr);
    WaitForMultipleObjects(kAppendingThreads, threads, TRUE, INFINITE);
}

// A breakpoint instruction in bytes the module patched (the jam stub's first).
void breakpointInPatchedSite(void*) {
    const std::uint8_t int3 = 0xCC;
    if (!WriteProcessMemory(GetCurrentProcess(), reinterpret_cast<void*>(std::uintptr_t{kUnjamSite}), &int3, 1, nullptr))
        ExitProcess(95);
    faultInPatchedSite(nullptr);
}

void singleStepInModule(void*) {
    singleStepInto(reinterpret_cast<void (*)()>(tamrixExport(tamrix, "getVersion")));
}

void raiseWarning(void*) { RaiseException(0x8000000A, 0, 0, nullptr); }

// Fills the disk the log is on, as far as it takes.
void fillTheDisk() {
    static char chunk[64 * 1024];
    HANDLE filler = CreateFileA("filler.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    for (DWORD wrote = sizeof chunk; wrote == sizeof chunk;)
        if (!WriteFile(filler, chunk, sizeof chunk, &wrote, nullptr)) break;
    for (DWORD wrote = 1; wrote == 1;)
        if (!WriteFile(filler, chunk, 1, &wrote, nullptr)) break;
    CloseHandle(filler);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const char* which = argv[1];
    SetErrorMode(SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
    prepareStandInHost();
    layOutBody();
    char settings[64];
    std::snprintf(settings, sizeof settings, "[System]\nLog=%s\n", argv[2]);
    if (!writeTamrixIni(settings)) return 92;
    // The game's own filter, there before the module loads.
    if (std::strcmp(which, "filter-before") == 0) SetUnhandledExceptionFilter(gamesFilter);
    if (std::strcmp(which, "filter-resumes") == 0) SetUnhandledExceptionFilter(resumingFilter);
    if (std::strcmp(which, "earlier-filter-resumes-three") == 0) SetUnhandledExceptionFilter(mendsThree);
    tamrix = LoadLibraryA(TAMRIX_DLL_PATH);
    if (tamrix == nullptr) return 93;
    std::fputs("loaded\n", stdout);
    std::fflush(stdout);

    const struct {
        const char* name;
        void (*run)();
    } cases[] = {
        {"hook", [] { faultInHook(nullptr); }},
        {"patched-site", [] { faultInPatchedSite(nullptr); }},
        {"host-code", [] { faultInHostCode(nullptr); }},
        {"other-module", [] { faultInOtherModule(nullptr); }},
        {"host-catches-own", [] {
             caught(faultInHostCode);
             // Wine passes over the thread-naming exception where no
             // debugger listens; Windows raises it into the game's handler.
             catchFaults(raiseThreadName, nullptr);
             caught(raiseCppException);
         }},
        {"host-catches-hook", [] { caught(faultInHook); }},
        {"host-catches-patched-site", [] { caught(faultInPatchedSite); }},
        {"filter-before", [] { faultInHook(nullptr); }},
        {"games-filter", [] {
             SetUnhandledExceptionFilter(gamesFilter);
             faultInHook(nullptr);
         }},
        {"stack-overflow", [] { overflowHostStack(nullptr); }},
        {"stack-overflow-default", [] { overflowHostStackByDefault(nullptr); }},
        {"stack-overflow-in-module", [] { overflowModuleStack(nullptr); }},
        {"two-threads", [] { faultInTwoThreads(nullptr); }},
        {"routed-open", [] { faultInRoutedOpen(nullptr); }},
        {"heap-held", [] { faultWhileTheHeapIsHeld(nullptr); }},
        {"none", [] {}},
        {"run-until-told", [] { runUntilToldToGoOn(); }},
        {"caught-amid-requests", [] { caughtAmidRequests(); }},
        {"page-flips", [] { faultsWhileAPageFlips(); }},
        {"six-threads-catch-at-once", [] { sixThreadsCatchAtOnce(); }},
        {"ten-caught-then-fatal", [] {
             for (int i = 0; i < 10; ++i) caught(i % 2 == 0 ? faultInHook : faultInPatchedSite);
             faultInHostCode(nullptr);
         }},
        {"thousand-caught", [] {
             for (int i = 0; i < 1000; ++i) caught(faultInHook);
         }},
        {"games-filter-twenty-caught", [] {
             SetUnhandledExceptionFilter(gamesFilter);
             for (int i = 0; i < 20; ++i) caught(faultInHook);
             faultInPatchedSite(nullptr);
         }},
        {"caught-then-killed", [] {
             caught(faultInHook);
             std::fputs("killed\n", stdout);
             std::fflush(stdout);
             TerminateProcess(GetCurrentProcess(), 7);
         }},
        {"worker-caught-main-crashes", [] { crashWhileAWorkerRuns(); }},
        {"filter-resumes", [] { faultInHook(nullptr); }},
        {"filter-above-resumes", [] {
             before = SetUnhandledExceptionFilter(mendingFilter);
             faultInHook(nullptr);
             openThroughTheHost();
         }},
        {"filter-above-ends", [] {
             before = SetUnhandledExceptionFilter(chainingFilter);
             faultInHook(nullptr);
         }},
        {"filter-above-exits", [] {
             before = SetUnhandledExceptionFilter(exitingFilter);
             faultInHook(nullptr);
         }},
        {"hook-caught-three-then-fatal", [] {
             for (int i = 0; i < 3; ++i) caught(faultInHook);
             faultInHook(nullptr);
         }},
        {"earlier-filter-resumes-three", [] {
             for (std::uint32_t mark = 1; mark <= 4; ++mark) faultAtOneSite(kNowhere, mark);
         }},
        {"thousand-alternating", [] {
             for (int i = 0; i < 1000; ++i) caught(i % 2 == 0 ? faultInHook : faultInPatchedSite);
         }},
        {"many-threads-append", [] { manyThreadsAppend(); }},
        {"indexed-call", [] {
             std::printf("after the indexed call: crash_host.exe+0x%X\n",
                         static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(afterIndexedCall) - 0x400000));
             std::fflush(stdout);
             static void (*const table[])() = {nullptr, nullptr, faultWithFrame};
             callThroughTable(table);
         }},
        {"breakpoint-in-patched-site", [] { breakpointInPatchedSite(nullptr); }},
        {"breakpoint-caught", [] { caught(breakpointInPatchedSite); }},
        {"single-step-in-module", [] { singleStepInModule(nullptr); }},
        {"single-step-caught", [] { caught(singleStepInModule); }},
        {"warning-raised", [] { raiseWarning(nullptr); }},
        {"full-disk-between-faults", [] {
             caught(faultInHook);
             fillTheDisk();
             caught(faultInPatchedSite);
             DeleteFileA("filler.bin");
             faultInHostCode(nullptr);
         }},
        {"chain-then-free", [] {
             before = SetUnhandledExceptionFilter(chainingFilter);
             FreeLibrary(tamrix);
             faultInHostCode(nullptr);
         }},
    };
    for (const auto& c : cases) {
        if (std::strcmp(c.name, which) != 0) continue;
        c.run();
        std::fputs("the game went on\n", stdout);
        return 0;
    }
    return 94;
}
