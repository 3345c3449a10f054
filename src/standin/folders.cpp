#include "standin/folders.h"

#include <pthread.h>

#include <cstring>
#include <map>
#include <set>

#include "core/state.h"
#include "dated/folder_index.h"
#include "dated/walk_stop.h"

namespace {

std::map<std::string, std::vector<StandinFolderEntry>> folders;
std::set<std::string> unwatchable;
bool started = false;
bool movedAway = false;
// The table as the watcher found it; tests rewrite it between cases.
std::vector<std::string> startedTable;
pthread_rwlock_t indexLock = PTHREAD_RWLOCK_INITIALIZER;

void copyText(char* out, std::size_t size, const std::string& text) {
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

}  // namespace

void clearStandinFolders() {
    folderIndexClear();
    folders.clear();
    unwatchable.clear();
    started = false;
    movedAway = false;
}

void setStandinFolder(const std::string& directory, const std::vector<StandinFolderEntry>& entries) {
    folders[directory] = entries;
}

void failStandinFolder(const std::string& directory) { folders.erase(directory); }

void unwatchableStandinFolder(const std::string& directory) { unwatchable.insert(directory); }

bool standinWatcherStarted() { return started; }

void signalStandinFolderChange(unsigned position) {
    if (started && !unwatchable.count(dateDirs[position])) folderIndexRefresh(position);
}

void moveStandinCurrentDirectory(bool away) { movedAway = away; }

bool platformListFolder(const char* directory, void (*take)(const FolderEntry& entry, void* context),
                        void* context) {
    const auto found = folders.find(directory);
    if (found == folders.end()) return false;
    for (const StandinFolderEntry& listed : found->second) {
        FolderEntry entry;
        copyText(entry.name, sizeof entry.name, listed.name);
        copyText(entry.shortName, sizeof entry.shortName, listed.shortName);
        take(entry, context);
    }
    return true;
}

void platformIndexLockShared() { pthread_rwlock_rdlock(&indexLock); }
void platformIndexUnlockShared() { pthread_rwlock_unlock(&indexLock); }
void platformIndexLockExclusive() { pthread_rwlock_wrlock(&indexLock); }
void platformIndexUnlockExclusive() { pthread_rwlock_unlock(&indexLock); }

void platformStartFolderWatcher() {
    if (started) return;
    started = true;
    forgetWalkStop();
    startedTable.assign(dateDirs, dateDirs + dateDirCount);
    for (std::uint32_t position = 0; position < dateDirCount; ++position) {
        if (unwatchable.count(dateDirs[position])) folderIndexForget(position);
        else folderIndexRefresh(position);
    }
}

bool platformIndexApplies() {
    if (!started || movedAway || startedTable.size() != dateDirCount) return false;
    for (std::uint32_t i = 0; i < dateDirCount; ++i)
        if (startedTable[i] != dateDirs[i]) return false;
    return true;
}

void platformStopFolderWatcher() { clearStandinFolders(); }
