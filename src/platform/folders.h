// What the index of the date directories' contents asks of the system: the
// listing of one directory with its entries' short names, the index's
// shared lock, and directory watching as a primitive: watch these
// directories and their parent, and say which of them changed, which is no
// longer watched, or that the parent changed. What a change means for the
// index is dated/folder_watch.cpp's. The DLL's are in
// platform/windows_folders.cpp (a thread of the module's own, started by the
// first routed call); the native stand-ins in standin/folders.cpp let the
// tests list and signal changes themselves.
#pragma once

#include <cstdint>

#include "core/state.h"

// One entry of a directory's listing, as FindFirstFileA and FindNextFileA
// give it: the long name and the short (8.3) one, empty when it has none.
struct FolderEntry {
    char name[260];
    char shortName[14];
};

// Lists directory\* (without "." and ".."), calling take for each entry;
// false when the listing failed or broke off.
bool platformListFolder(const char* directory, void (*take)(const FolderEntry& entry, void* context),
                        void* context);

// The index's lock: shared for lookups, exclusive for changes. Which lock
// serves is chosen once, by the first call of platformChooseIndexLock (the
// DLL's process attach makes it, before any thread can take the lock; the
// lock's functions make it where nothing did).
void platformChooseIndexLock();
void platformIndexLockShared();
void platformIndexUnlockShared();
void platformIndexLockExclusive();
void platformIndexUnlockExclusive();

// What the watcher tells its client, always on the watcher's own thread,
// one call at a time. `directory` is the watched directory's path as the
// watcher resolved it when it started (absolute in the DLL), whatever the
// current directory is now.
struct FolderWatchEvents {
    // Once, before the first directory is watched.
    void (*started)();
    // The directory at the position is watched from now on, or something in
    // it changed: its listing is to be read again (a change made while it
    // is read is told once more).
    void (*changed)(std::uint32_t position, const char* directory);
    // The directory at the position is no longer watched (its request was
    // cancelled or failed, or it cannot be opened); the watcher tries again
    // later and says changed when it watches it again.
    void (*lost)(std::uint32_t position);
    // A directory was added, removed or renamed in the parent, or the parent
    // itself in the directory that holds it: what any position's watch
    // follows may no longer be what its path names. Every position is lost;
    // each is watched again by its path and told as changed.
    void (*parentChanged)();
    // The watcher stops; nothing more is told.
    void (*stopped)();
};

// Starts watching, once per load: the `count` directories of `paths` (table
// entries such as "date\\180601", which must stay in place) and their
// parent directory `parent` ("date"). Cheap after the first call.
void platformWatchFolders(const char* parent, const char (*paths)[kDateDirEntrySize], std::uint32_t count,
                          const FolderWatchEvents* events);

// Whether the index answers for the table and the directories as the
// current directory resolves them: false until the watcher has settled
// where it watches, and after the process moved to another current
// directory. (The DLL's table never changes after start-up; the native
// stand-in also answers false once a test has rewritten the table.)
bool platformIndexApplies();

// Stops the watcher; run when the module is unloaded.
void platformStopFolderWatcher();
