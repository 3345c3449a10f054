// The watcher of the date directories: one thread of the module's own,
// started by the first routed call, never from DllMain. It watches each
// directory it is given with an overlapped ReadDirectoryChangesW whose
// completion routine runs on this thread while it waits alertably, and
// tells its client (platform/folders.h) what happened. A completion means
// "something changed": the routine asks for the next change first and then
// tells the client, so a change made while the client reads is told once
// more.
//
// Every path is resolved against the current directory as the thread found
// it when it started, never the one of the moment; a path that does not fit
// MAX_PATH that way is never watched.
//
// A watch handle follows the directory object, not its name: a directory
// renamed away and made anew under the old name, two swapping names, or the
// parent replaced, are told only to a watch on the parent. So the thread
// also watches the parent ("date") and the directory that holds it for
// directory names; on any change in the parent (or an overflow there), and
// on a change of the parent's own name, every position is lost and watched
// again by its path into a fresh record. The old records are cancelled and
// freed when their cancelled requests report. A request that reports an
// error (cancelled from outside, by a filter or a redirector ending it)
// loses its position; positions that are not watched are tried
// again after a while.
//
// One alertable thread serves any number of directories: nothing limits it
// to 64 handles, and an idle watcher costs nothing on the routed calls.
//
// Starting: the routed call that creates the thread waits (for a bounded
// time) until the thread runs the module's code. A thread still inside the
// loader's start-up of threads holds or waits for the loader's and the
// heap's locks, and must never be ended there; if the wait runs out (the
// host made its first routed call while some thread held the loader's lock)
// the module is pinned, so that no detach ever meets that thread. (Where
// pinning takes the loader's lock too, as under Wine, the call returns once
// the holder lets it go.) Once the thread has reached the module, the only
// way it leaves is by parking.
//
// Unloading: DllMain's detach asks the thread to stop and waits until it has
// closed its directories, told its client, and parked itself in a wait from
// which it never returns (SignalObjectAndWait makes the signal and the wait
// one step, so the thread is out of the module's code when the detach sees
// it parked); then the parked thread is ended. A thread not seen parked in
// time, or one that never reached the module's code (the host freed the
// module while its first routed call still waited), is left alone and the
// module pinned, rather than the thread ended inside the module or the
// loader, though a loader already unloading the module may not keep it for
// that pin. The watch records are not freed: the cancelled requests on the
// closed directories may still report into them. Routed calls made while the
// host unloads the module are the host's own fault, as with any export.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/folders.h"

static_assert(sizeof(FolderEntry::name) == kListedNameSize);
static_assert(sizeof(FolderEntry::shortName) == kListedShortNameSize);

namespace {

// The index's lock: a slim reader/writer lock where Windows has one (Vista
// and later), so that lookups on several threads never wait for each other;
// on XP a critical section, which makes the few lookups that meet wait in
// turn and gives the same answers. Chosen once, at the process attach,
// before any thread can take it (nothing of the module runs on another
// thread before the first routed call); the functions are found by name,
// so that the DLL imports nothing XP lacks. Holding a lock shared or
// exclusive is the same to a critical section.
using SlimLockCall = void(WINAPI*)(void**);
struct IndexLockCalls {
    SlimLockCall lockShared, unlockShared, lockExclusive, unlockExclusive;
};
IndexLockCalls slimLock{};      // all null where the critical section serves
void* slimLockState = nullptr;  // an SRWLOCK: one pointer, 0 when free
CRITICAL_SECTION fallbackLock;
std::atomic<int> indexLockChosen{0};  // 0 not yet, 1 being chosen, 2 chosen

void takeIndexLock(SlimLockCall IndexLockCalls::*call) {
    if (indexLockChosen.load(std::memory_order_acquire) != 2) platformChooseIndexLock();
    if (slimLock.*call != nullptr) (slimLock.*call)(&slimLockState);
    else EnterCriticalSection(&fallbackLock);
}

void leaveIndexLock(SlimLockCall IndexLockCalls::*call) {
    if (slimLock.*call != nullptr) (slimLock.*call)(&slimLockState);
    else LeaveCriticalSection(&fallbackLock);
}

// A test switch: with TAMRIX_TEST_OLDER_WINDOWS=1 in the environment the
// module takes the paths of a Windows without the later functions (XP),
// which no run under Wine would take otherwise.
bool olderWindowsForced() {
    char value[4];
    const DWORD length = GetEnvironmentVariableA("TAMRIX_TEST_OLDER_WINDOWS", value, sizeof value);
    return length == 1 && value[0] == '1';
}

// The changes that count in a watched directory: a name added, removed or
// renamed; in the parent and the directory that holds it, directory names.
constexpr DWORD kPositionChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;
constexpr DWORD kParentChanges = FILE_NOTIFY_CHANGE_DIR_NAME;

// Watch::position of the two watches that are not a table's position.
constexpr std::int32_t kParent = -1;  // the parent ("date")
constexpr std::int32_t kHolder = -2;  // the directory that holds it

// How long a position that is not watched waits before it is tried again,
// doubling while the tries fail.
constexpr DWORD kFirstRetry = 100;
constexpr DWORD kLastRetry = 6400;

struct Watch {
    OVERLAPPED overlapped;  // first, so a completion's OVERLAPPED is its Watch
    HANDLE directory;       // INVALID_HANDLE_VALUE once retired
    std::int32_t position;
    DWORD changes;
    // Read only for the holder's watch, whose changes other than of the
    // parent's own name count for nothing; elsewhere any completion is
    // taken as "something changed", an overflow included.
    DWORD records[64];
};

enum WatcherState : int { kNotStarted, kCreated, kRunning, kAbandoned, kCannotStart };

std::atomic<int> watcherState{kNotStarted};
std::atomic<bool> stopRequested{false};
std::atomic<bool> directorySettled{false};
HANDLE watcherThread = nullptr;
HANDLE stopEvent = nullptr;    // set by the detach
HANDLE parkedEvent = nullptr;  // set by the thread as it parks
HANDLE runningEvent = nullptr; // set by the thread once it runs the module's code
HANDLE neverEvent = nullptr;   // never set: the parked thread waits on it

// What the thread was given; read by the thread alone after the start.
const FolderWatchEvents* client = nullptr;
const char (*table)[kDateDirEntrySize] = nullptr;
std::uint32_t tableCount = 0;
char parentName[kDateDirEntrySize];

// The current directory the thread found when it started.
char watchedDirectory[MAX_PATH];
DWORD watchedDirectoryLength = 0;

// The live watches, touched by the thread alone (completion routines run on
// it): nullptr where nothing is watched.
Watch* positions[kDateDirCapacity];
bool unfit[kDateDirCapacity];  // its path does not fit: never watched
Watch* parentWatch = nullptr;
Watch* holderWatch = nullptr;
bool reopenRequested = false;
DWORD retryDelay = kFirstRetry;

void CALLBACK completed(DWORD error, DWORD bytes, LPOVERLAPPED overlapped);

// The path resolved against the watched directory; false when it does not fit.
bool absolutePath(const char* relative, char (&out)[MAX_PATH]) {
    const std::size_t length = std::strlen(relative);
    const std::size_t separate = relative[0] != '\0' && watchedDirectory[watchedDirectoryLength - 1] != '\\';
    if (watchedDirectoryLength + separate + length + 1 > sizeof out) return false;
    std::memcpy(out, watchedDirectory, watchedDirectoryLength);
    if (separate) out[watchedDirectoryLength] = '\\';
    std::memcpy(out + watchedDirectoryLength + separate, relative, length + 1);
    return true;
}

bool askForChanges(Watch& watch) {
    std::memset(&watch.overlapped, 0, sizeof watch.overlapped);
    return ReadDirectoryChangesW(watch.directory, watch.records, sizeof watch.records, FALSE, watch.changes, nullptr,
                                 &watch.overlapped, completed) != 0;
}

// A fresh watch of the directory at the path with its request made, or nullptr.
Watch* openWatch(const char* path, std::int32_t position, DWORD changes) {
    const HANDLE directory =
        CreateFileA(path, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (directory == INVALID_HANDLE_VALUE) return nullptr;
    auto* watch = static_cast<Watch*>(std::calloc(1, sizeof(Watch)));
    if (watch != nullptr) {
        watch->directory = directory;
        watch->position = position;
        watch->changes = changes;
        if (askForChanges(*watch)) return watch;
        std::free(watch);
    }
    CloseHandle(directory);
    return nullptr;
}

// Ends a watch whose request is outstanding; its completion frees it.
// Every request is made on the watcher's thread, which is where this runs,
// so CancelIo (which cancels the calling thread's requests on the handle,
// and which XP has) cancels exactly this watch's one request.
void retire(Watch*& watch) {
    if (watch == nullptr) return;
    CancelIo(watch->directory);
    CloseHandle(watch->directory);
    watch->directory = INVALID_HANDLE_VALUE;
    watch = nullptr;
}

// Ends a watch whose request has reported.
void drop(Watch*& watch) {
    CloseHandle(watch->directory);
    std::free(watch);
    watch = nullptr;
}

// Every position is lost; the parent's watch goes too, since it may follow
// a directory that no longer has the parent's name. The thread's loop
// watches them again by their paths.
void loseEverything() {
    client->parentChanged();
    for (std::uint32_t position = 0; position < tableCount; ++position) retire(positions[position]);
    retire(parentWatch);
    reopenRequested = true;
}

unsigned foldedAscii(unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Whether the holder's records name the parent; an overflow may.
bool namesParent(const Watch& watch, DWORD bytes) {
    if (bytes == 0) return true;
    const auto* record = reinterpret_cast<const unsigned char*>(watch.records);
    const unsigned char* const end = record + bytes;
    const std::size_t nameLength = std::strlen(parentName);
    for (;;) {
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(record);
        bool same = info->FileNameLength == nameLength * sizeof(WCHAR);
        for (std::size_t i = 0; same && i < nameLength; ++i)
            same = foldedAscii(info->FileName[i]) == foldedAscii(static_cast<unsigned char>(parentName[i]));
        if (same) return true;
        if (info->NextEntryOffset == 0 || record + info->NextEntryOffset >= end) return false;
        record += info->NextEntryOffset;
    }
}

// A report of success (an overflow too) says that something changed; any
// other ends the watch.
bool reportsChange(DWORD error) { return error == ERROR_SUCCESS || error == ERROR_NOTIFY_ENUM_DIR; }

void parentCompleted(Watch*& watch, DWORD error, DWORD bytes) {
    const bool relevant = error != ERROR_SUCCESS || watch->position == kParent || namesParent(*watch, bytes);
    if (!reportsChange(error) || !askForChanges(*watch)) drop(watch);
    if (relevant) loseEverything();
}

void positionCompleted(Watch*& watch, DWORD error) {
    const auto position = static_cast<std::uint32_t>(watch->position);
    if (reportsChange(error) && askForChanges(*watch)) {
        char path[MAX_PATH];
        absolutePath(table[position], path);  // it fitted when the watch was opened
        client->changed(position, path);
        return;
    }
    // Cancelled from outside or failed: not known until watched again. Told
    // before the directory is let go, so that it is forgotten by the time
    // anyone can see it unwatched.
    client->lost(position);
    drop(watch);
    retryDelay = kFirstRetry;
}

void CALLBACK completed(DWORD error, DWORD bytes, LPOVERLAPPED overlapped) {
    auto* watch = reinterpret_cast<Watch*>(overlapped);
    if (watch->directory == INVALID_HANDLE_VALUE) {  // retired: this was its last report
        std::free(watch);
        return;
    }
    if (stopRequested.load()) return;
    if (watch == parentWatch) parentCompleted(parentWatch, error, bytes);
    else if (watch == holderWatch) parentCompleted(holderWatch, error, bytes);
    else positionCompleted(positions[watch->position], error);
}

// Watches what is not watched: the directory that holds the parent, the
// parent, then each position, serving the completions between positions.
// Stops early when the parent changes meanwhile; true when everything that
// can be watched is.
bool watchWhatIsNot() {
    char path[MAX_PATH];
    if (holderWatch == nullptr) holderWatch = openWatch(watchedDirectory, kHolder, kParentChanges);
    if (parentWatch == nullptr && absolutePath(parentName, path)) parentWatch = openWatch(path, kParent, kParentChanges);
    bool everything = holderWatch != nullptr && parentWatch != nullptr;
    for (std::uint32_t position = 0; position < tableCount && !stopRequested.load(); ++position) {
        if (positions[position] != nullptr || unfit[position]) continue;
        if (!absolutePath(table[position], path)) {
            unfit[position] = true;
            continue;
        }
        positions[position] = openWatch(path, static_cast<std::int32_t>(position), kPositionChanges);
        if (positions[position] == nullptr) {
            everything = false;
            continue;
        }
        client->changed(position, path);
        SleepEx(0, TRUE);  // let changes of directories read so far be read again
        if (reopenRequested) return false;
    }
    return everything;
}

// Parks the thread for good: the signal and the wait are one step.
[[noreturn]] void park() {
    for (;;) SignalObjectAndWait(parkedEvent, neverEvent, INFINITE, FALSE);
}

DWORD WINAPI watchDirectories(void*) {
    int expected = kCreated;
    if (!watcherState.compare_exchange_strong(expected, kRunning)) park();  // the detach came first
    SetEvent(runningEvent);

    watchedDirectoryLength = GetCurrentDirectoryA(sizeof watchedDirectory, watchedDirectory);
    if (watchedDirectoryLength == 0 || watchedDirectoryLength >= sizeof watchedDirectory) park();
    client->started();
    directorySettled.store(true);
    bool everything = watchWhatIsNot();
    for (;;) {
        if (reopenRequested) {
            reopenRequested = false;
            retryDelay = kFirstRetry;
            everything = watchWhatIsNot();
            continue;
        }
        const DWORD woke = WaitForSingleObjectEx(stopEvent, everything ? INFINITE : retryDelay, TRUE);
        if (woke == WAIT_OBJECT_0) break;
        if (woke == WAIT_IO_COMPLETION) {
            everything = false;  // a position may have been lost: look again after a while
            continue;
        }
        everything = watchWhatIsNot();
        if (everything) retryDelay = kFirstRetry;
        else if (retryDelay < kLastRetry) retryDelay *= 2;
    }

    // Closing cancels the outstanding requests; their completions are never
    // delivered, since the thread waits alertably no more.
    for (std::uint32_t position = 0; position < tableCount; ++position)
        if (positions[position] != nullptr) CloseHandle(positions[position]->directory);
    for (Watch* watch : {parentWatch, holderWatch})
        if (watch != nullptr) CloseHandle(watch->directory);
    directorySettled.store(false);
    client->stopped();
    park();
}

void closeEvents() {
    for (HANDLE* event : {&stopEvent, &parkedEvent, &neverEvent, &runningEvent}) {
        if (*event != nullptr) CloseHandle(*event);
        *event = nullptr;
    }
}

// The module stays mapped until the process ends, whoever calls FreeLibrary.
void pinModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&pinModule), &module);
}

}  // namespace

bool platformListFolder(const char* directory, void (*take)(const FolderEntry& entry, void* context),
                        void* context) {
    char pattern[MAX_PATH];
    const std::size_t length = std::strlen(directory);
    if (length + 3 > sizeof pattern) return false;
    std::memcpy(pattern, directory, length);
    std::memcpy(pattern + length, "\\*", 3);
    ListedEntry listed;
    const WinHandle listing = platformListFirst(pattern, &listed);
    if (listing == invalidHandle()) return false;
    FolderEntry entry;
    do {
        if (std::strcmp(listed.name, ".") == 0 || std::strcmp(listed.name, "..") == 0) continue;
        std::memcpy(entry.name, listed.name, sizeof entry.name);
        std::memcpy(entry.shortName, listed.shortName, sizeof entry.shortName);
        take(entry, context);
    } while (platformListNext(listing, &listed));
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    platformListClose(listing);
    return complete;
}

void platformChooseIndexLock() {
    int expected = 0;
    if (!indexLockChosen.compare_exchange_strong(expected, 1)) {
        while (indexLockChosen.load(std::memory_order_acquire) != 2) Sleep(0);
        return;
    }
    const HMODULE kernel = GetModuleHandleA("KERNEL32.dll");
    const bool older = olderWindowsForced();
    const auto find = [kernel, older](const char* name) {
        return kernel == nullptr || older
                   ? nullptr
                   : reinterpret_cast<SlimLockCall>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
    };
    const IndexLockCalls found{find("AcquireSRWLockShared"), find("ReleaseSRWLockShared"),
                               find("AcquireSRWLockExclusive"), find("ReleaseSRWLockExclusive")};
    if (found.lockShared != nullptr && found.unlockShared != nullptr && found.lockExclusive != nullptr &&
        found.unlockExclusive != nullptr)
        slimLock = found;
    else
        InitializeCriticalSection(&fallbackLock);
    indexLockChosen.store(2, std::memory_order_release);
}

void platformIndexLockShared() { takeIndexLock(&IndexLockCalls::lockShared); }
void platformIndexUnlockShared() { leaveIndexLock(&IndexLockCalls::unlockShared); }
void platformIndexLockExclusive() { takeIndexLock(&IndexLockCalls::lockExclusive); }
void platformIndexUnlockExclusive() { leaveIndexLock(&IndexLockCalls::unlockExclusive); }

void platformWatchFolders(const char* parent, const char (*paths)[kDateDirEntrySize], std::uint32_t count,
                          const FolderWatchEvents* events) {
    if (watcherState.load(std::memory_order_acquire) != kNotStarted) return;
    int expected = kNotStarted;
    if (!watcherState.compare_exchange_strong(expected, kCreated)) return;
    client = events;
    table = paths;
    tableCount = count < kDateDirCapacity ? count : kDateDirCapacity;
    const std::size_t parentLength = std::strlen(parent) < sizeof parentName ? std::strlen(parent) : 0;
    std::memcpy(parentName, parent, parentLength);
    parentName[parentLength] = '\0';
    stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    parkedEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    neverEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    runningEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (stopEvent != nullptr && parkedEvent != nullptr && neverEvent != nullptr && runningEvent != nullptr)
        watcherThread = CreateThread(nullptr, 64 * 1024, watchDirectories, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION,
                                     nullptr);
    if (watcherThread == nullptr) {
        closeEvents();
        watcherState.store(kCannotStart);
        return;
    }
    // Bounded, in case the host makes its first routed call while some
    // thread holds the loader's lock, which the new thread needs to start.
    if (WaitForSingleObject(runningEvent, 5000) != WAIT_OBJECT_0) pinModule();
}

bool platformIndexApplies() {
    if (!directorySettled.load(std::memory_order_acquire)) return false;
    char current[MAX_PATH];
    const DWORD length = GetCurrentDirectoryA(sizeof current, current);
    return length == watchedDirectoryLength && std::memcmp(current, watchedDirectory, length) == 0;
}

void platformStopFolderWatcher() {
    const int state = watcherState.load();
    if (state != kCreated && state != kRunning) return;
    stopRequested.store(true);
    SetEvent(stopEvent);
    int expected = kCreated;
    // A thread that has not reached the module's code waits for the loader,
    // which the detach holds, so it cannot park now: it parks once it gets
    // there, in the pinned module. One that has parks itself, unless it is
    // still busy when the wait ends.
    if (watcherState.compare_exchange_strong(expected, kAbandoned) ||
        WaitForSingleObject(parkedEvent, 10000) != WAIT_OBJECT_0) {
        pinModule();
        return;
    }
    TerminateThread(watcherThread, 0);
    WaitForSingleObject(watcherThread, 10000);
    CloseHandle(watcherThread);
    watcherThread = nullptr;
    closeEvents();
}
