// The first routed call made while another thread holds the loader's lock,
// then FreeLibrary, through the real Tamrix.dll under Wine. The watcher's
// thread cannot start while the lock is held, so the routed call's wait for
// it runs out and the module is pinned (under Wine the pin itself waits for
// the lock): FreeLibrary leaves it in place, and the thread, once the lock
// is free, runs on in the module instead of being ended inside the loader.
// A process of its own, since the module stays.
#include <windows.h>
#include <tlhelp32.h>

#include <set>
#include <string>

#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"

namespace {

using LockLoader = LONG(NTAPI*)(ULONG flags, ULONG* disposition, ULONG_PTR* cookie);
using UnlockLoader = LONG(NTAPI*)(ULONG flags, ULONG_PTR cookie);

template <class Fn>
Fn ntdllFunction(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

struct LockHolder {
    HANDLE holding = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool held = false;
};

DWORD WINAPI holdTheLoaderLock(void* argument) {
    auto* holder = static_cast<LockHolder*>(argument);
    ULONG_PTR cookie = 0;
    holder->held = ntdllFunction<LockLoader>("LdrLockLoaderLock")(0, nullptr, &cookie) == 0;
    SetEvent(holder->holding);
    WaitForSingleObject(holder->release, INFINITE);
    if (holder->held) ntdllFunction<UnlockLoader>("LdrUnlockLoaderLock")(0, cookie);
    return 0;
}

// A thread started before the loader's lock is taken (a thread cannot
// start while another holds it), which runs its work when told.
struct Worker {
    LPTHREAD_START_ROUTINE work;
    void* argument;
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;
    DWORD result = 0;

    Worker(LPTHREAD_START_ROUTINE w, void* a) : work(w), argument(a) {
        thread = CreateThread(nullptr, 0, run, this, 0, nullptr);
    }
    ~Worker() {
        CloseHandle(thread);
        CloseHandle(go);
    }
    static DWORD WINAPI run(void* self) {
        auto* worker = static_cast<Worker*>(self);
        WaitForSingleObject(worker->go, INFINITE);
        worker->result = worker->work(worker->argument);
        return 0;
    }
    void start() { SetEvent(go); }
    bool ended(DWORD milliseconds) { return WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0; }
};

struct RoutedOpen {
    CreateFileFn routed;
    std::string read;
};

DWORD WINAPI openRouted(void* argument) {
    auto* open = static_cast<RoutedOpen*>(argument);
    open->read = readAndClose(open->routed("x.dat", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    return 0;
}

DWORD WINAPI freeModule(void* module) { return FreeLibrary(static_cast<HMODULE>(module)) ? 1 : 0; }

DWORD WINAPI doNothing(void*) { return 7; }

// The ids of this process's threads.
std::set<DWORD> threadIds() {
    std::set<DWORD> ids;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
    CloseHandle(snapshot);
    return ids;
}

// Runs the function on a thread of its own; false when it does not end in
// 30 s (a hang). Its exit code goes to *code.
bool runBounded(LPTHREAD_START_ROUTINE function, void* argument, DWORD* code) {
    const HANDLE thread = CreateThread(nullptr, 0, function, argument, 0, nullptr);
    if (thread == nullptr) return false;
    const bool ended = WaitForSingleObject(thread, 30000) == WAIT_OBJECT_0;
    if (ended && code != nullptr) GetExitCodeThread(thread, code);
    CloseHandle(thread);
    return ended;
}

TEST(LoaderLock, TheFirstRoutedCallWhileAnotherThreadHoldsItThenFreeLibrary) {
    ScratchDirectory scratch("loader-lock");
    ASSERT_TRUE(scratch.entered());
    ASSERT_TRUE(writeMarkedFile("date\\180601\\x.dat", "dated x"));
    TamrixLoad dll;
    ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(dll, "", Placement::Preferred));
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, 2421775);  // 1 July 1918
    RoutedOpen open{tamrixFunction<CreateFileFn>(dll.module, "RoutedCreateFileA"), {}};

    Worker routing(openRouted, &open);
    Worker freeing(freeModule, dll.module);
    ASSERT_FALSE(routing.ended(100));  // both running, waiting for their turn
    LockHolder holder;
    const HANDLE holderThread = CreateThread(nullptr, 0, holdTheLoaderLock, &holder, 0, nullptr);
    ASSERT_NE(holderThread, nullptr);
    ASSERT_EQ(WaitForSingleObject(holder.holding, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(holder.held);
    const std::set<DWORD> before = threadIds();

    // The routed call waits (a bounded time) for the watcher's thread, which
    // cannot start yet. FreeLibrary follows it; when the call is back while
    // the lock is still held, FreeLibrary waits for the lock beside the new
    // thread.
    routing.start();
    const bool backWhileHeld = routing.ended(6000);
    if (backWhileHeld) {
        freeing.start();
        Sleep(100);
    }
    SetEvent(holder.release);
    ASSERT_TRUE(routing.ended(30000)) << "the first routed call hangs";
    EXPECT_EQ(open.read, "dated x");
    if (!backWhileHeld) freeing.start();
    ASSERT_TRUE(freeing.ended(30000)) << "FreeLibrary hangs";
    EXPECT_EQ(freeing.result, 1u);
    ASSERT_EQ(WaitForSingleObject(holderThread, 30000), WAIT_OBJECT_0);
    CloseHandle(holderThread);
    dll.module = nullptr;

    // The module stays, pinned, and so does the watcher's thread: the one
    // thread the routed call started is alive.
    EXPECT_NE(GetModuleHandleA("Tamrix.dll"), nullptr);
    std::set<DWORD> started;
    for (DWORD id : threadIds())
        if (!before.count(id)) started.insert(id);
    EXPECT_EQ(started.size(), 1u);

    // Nothing is left holding the loader's or the heap's locks: a library
    // loads and a thread starts and ends.
    const HMODULE library = LoadLibraryA("imagehlp.dll");
    EXPECT_NE(library, nullptr);
    if (library != nullptr) EXPECT_TRUE(FreeLibrary(library));
    DWORD code = 0;
    ASSERT_TRUE(runBounded(doNothing, nullptr, &code)) << "a new thread cannot start";
    EXPECT_EQ(code, 7u);
}

}  // namespace
