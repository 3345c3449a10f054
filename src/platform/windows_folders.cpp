// The watcher of the date directories: one thread of the module's own,
// started by the first routed call, never from DllMain. It opens each
// directory of the table, asks for its changes with an overlapped
// ReadDirectoryChangesW whose completion routine runs on this thread while
// it waits alertably, and reads the directory into the index. A completion
// means "something changed": the routine asks for the next change first and
// then reads the directory again, so a change made while it reads is
// signalled once more. A directory that cannot be opened or asked stays not
// known, and routed calls ask the disk for it.
//
// One alertable thread serves any number of directories: nothing limits it
// to 64 handles, and an idle watcher costs nothing on the routed calls.
//
// Starting: the routed call that creates the thread waits (for a bounded
// time) until the thread runs the module's code. A thread still inside the
// loader's start-up of threads holds or waits for the loader's and the
// heap's locks, and must never be ended there; once it has reached the
// module, the only way it leaves is by parking.
//
// Unloading: DllMain's detach asks the thread to stop and waits until it has
// closed its directories, released the index and parked itself in a wait
// from which it never returns (SignalObjectAndWait makes the signal and the
// wait one step, so the thread is out of the module's code when the detach
// sees it parked); then the parked thread is ended. The watch records are not
// freed: the cancelled requests on the closed directories may still report
// into them. Routed calls made while the host unloads the module are the
// host's own fault, as with any export.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/state.h"
#include "dated/folder_index.h"
#include "dated/walk_stop.h"
#include "platform/files.h"
#include "platform/folders.h"

static_assert(sizeof(FolderEntry::name) == kListedNameSize);
static_assert(sizeof(FolderEntry::shortName) == kListedShortNameSize);

namespace {

SRWLOCK indexLock = SRWLOCK_INIT;

// The changes that count: a name added, removed or renamed.
constexpr DWORD kWatchedChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME;

struct Watch {
    OVERLAPPED overlapped;  // first, so a completion's OVERLAPPED is its Watch
    HANDLE directory;
    std::uint32_t position;
    // The records themselves are not read: any completion re-reads the
    // directory, and one that overflows the buffer says so all the same.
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
Watch* watches = nullptr;
std::uint32_t watchCount = 0;
// The current directory the watcher resolved "date\..." against.
char watchedDirectory[MAX_PATH];
DWORD watchedDirectoryLength = 0;

void CALLBACK changed(DWORD error, DWORD, LPOVERLAPPED overlapped);

bool askForChanges(Watch& watch) {
    return ReadDirectoryChangesW(watch.directory, watch.records, sizeof watch.records, FALSE, kWatchedChanges,
                                 nullptr, &watch.overlapped, changed) != 0;
}

void stopWatching(Watch& watch) {
    if (watch.directory != INVALID_HANDLE_VALUE) CloseHandle(watch.directory);
    watch.directory = INVALID_HANDLE_VALUE;
    folderIndexForget(watch.position);
}

void CALLBACK changed(DWORD error, DWORD, LPOVERLAPPED overlapped) {
    Watch& watch = *reinterpret_cast<Watch*>(overlapped);
    if (stopRequested.load() || watch.directory == INVALID_HANDLE_VALUE) return;
    if (error == ERROR_OPERATION_ABORTED) return;
    std::memset(&watch.overlapped, 0, sizeof watch.overlapped);
    if (askForChanges(watch)) folderIndexRefresh(watch.position);
    else stopWatching(watch);
}

void startWatching(Watch& watch) {
    watch.directory = CreateFileA(dateDirs[watch.position], FILE_LIST_DIRECTORY,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (watch.directory == INVALID_HANDLE_VALUE) return;  // stays not known
    if (askForChanges(watch)) folderIndexRefresh(watch.position);
    else stopWatching(watch);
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
    watchCount = dateDirCount;
    watches = static_cast<Watch*>(std::calloc(watchCount == 0 ? 1 : watchCount, sizeof(Watch)));
    if (watches == nullptr) park();
    for (std::uint32_t i = 0; i < watchCount; ++i) {
        watches[i].directory = INVALID_HANDLE_VALUE;
        watches[i].position = i;
    }
    forgetWalkStop();
    directorySettled.store(true);
    for (std::uint32_t i = 0; i < watchCount && !stopRequested.load(); ++i) {
        startWatching(watches[i]);
        SleepEx(0, TRUE);  // let changes of directories read so far be read again
    }
    while (WaitForSingleObjectEx(stopEvent, INFINITE, TRUE) != WAIT_OBJECT_0) {
    }

    // Closing cancels the outstanding requests; their completions are never
    // delivered, since the thread waits alertably no more.
    for (std::uint32_t i = 0; i < watchCount; ++i)
        if (watches[i].directory != INVALID_HANDLE_VALUE) CloseHandle(watches[i].directory);
    directorySettled.store(false);
    folderIndexClear();
    park();
}

void closeEvents() {
    for (HANDLE* event : {&stopEvent, &parkedEvent, &neverEvent, &runningEvent}) {
        if (*event != nullptr) CloseHandle(*event);
        *event = nullptr;
    }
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

void platformIndexLockShared() { AcquireSRWLockShared(&indexLock); }
void platformIndexUnlockShared() { ReleaseSRWLockShared(&indexLock); }
void platformIndexLockExclusive() { AcquireSRWLockExclusive(&indexLock); }
void platformIndexUnlockExclusive() { ReleaseSRWLockExclusive(&indexLock); }

void platformStartFolderWatcher() {
    if (watcherState.load(std::memory_order_acquire) != kNotStarted) return;
    int expected = kNotStarted;
    if (!watcherState.compare_exchange_strong(expected, kCreated)) return;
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
    // Bounded, in case the host makes its first routed call while it holds
    // the loader's lock, which the new thread needs to start.
    WaitForSingleObject(runningEvent, 5000);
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
    // which the detach holds, so it never will; one that has parks itself.
    if (!watcherState.compare_exchange_strong(expected, kAbandoned)) WaitForSingleObject(parkedEvent, 10000);
    TerminateThread(watcherThread, 0);
    WaitForSingleObject(watcherThread, 10000);
    CloseHandle(watcherThread);
    watcherThread = nullptr;
    watches = nullptr;
    closeEvents();
}
