// What the index of the date directories' contents asks of the system: the
// listing of one directory with its entries' short names, the index's
// shared lock, and the watcher that refreshes a directory's index when its
// contents change. The DLL's are in platform/windows_folders.cpp (a thread of
// the module's own, started by the first routed call); the native stand-ins
// in standin/folders.cpp let the tests list and signal changes themselves.
#pragma once

#include <cstdint>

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

// The index's lock: shared for lookups, exclusive for changes.
void platformIndexLockShared();
void platformIndexUnlockShared();
void platformIndexLockExclusive();
void platformIndexUnlockExclusive();

// Starts watching the table's directories, once per load: each directory's
// index is read, and read again after a change is signalled; one that cannot
// be watched stays not known. Cheap after the first call.
void platformStartFolderWatcher();

// Whether the index answers for the table and the directories as the
// current directory resolves them: false until the watcher has settled
// where it watches, and after the process moved to another current
// directory. (The DLL's table never changes after start-up; the native
// stand-in also answers false once a test has rewritten the table.)
bool platformIndexApplies();

// Stops the watcher and releases the index; run when the module is unloaded.
void platformStopFolderWatcher();
