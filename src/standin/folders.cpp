#include "standin/folders.h"

#include <pthread.h>

#include <cstring>
#include <map>
#include <set>

namespace {

std::map<std::string, std::vector<StandinFolderEntry>> folders;
std::set<std::string> unwatchable;
const FolderWatchEvents* client = nullptr;  // set while the watcher runs
bool movedAway = false;
// The table as the watcher found it; tests rewrite it between cases.
std::vector<std::string> startedTable;
pthread_rwlock_t indexLock = PTHREAD_RWLOCK_INITIALIZER;

void copyText(char* out, std::size_t size, const std::string& text) {
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

// Watching a position by its path, as the watcher does at its start.
void watch(std::uint32_t position) {
    const std::string& path = startedTable[position];
    if (unwatchable.count(path)) client->lost(position);
    else client->changed(position, path.c_str());
}

}  // namespace

void clearStandinFolders() {
    platformStopFolderWatcher();
    folders.clear();
    unwatchable.clear();
    movedAway = false;
}

void setStandinFolder(const std::string& directory, const std::vector<StandinFolderEntry>& entries) {
    folders[directory] = entries;
}

void failStandinFolder(const std::string& directory) { folders.erase(directory); }

void unwatchableStandinFolder(const std::string& directory) { unwatchable.insert(directory); }

bool standinWatcherStarted() { return client != nullptr; }

void signalStandinFolderChange(unsigned position) {
    if (client != nullptr && position < startedTable.size() && !unwatchable.count(startedTable[position]))
        client->changed(position, startedTable[position].c_str());
}

void signalStandinFolderLost(unsigned position) {
    if (client != nullptr && position < startedTable.size()) client->lost(position);
}

void signalStandinParentChange() {
    if (client != nullptr) client->parentChanged();
}

void watchStandinFoldersAgain() {
    if (client == nullptr) return;
    for (std::uint32_t position = 0; position < startedTable.size(); ++position) watch(position);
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

void platformWatchFolders(const char*, const char (*paths)[kDateDirEntrySize], std::uint32_t count,
                          const FolderWatchEvents* events) {
    if (client != nullptr) return;
    client = events;
    startedTable.assign(paths, paths + count);
    client->started();
    for (std::uint32_t position = 0; position < count; ++position) watch(position);
}

bool platformIndexApplies() {
    if (client == nullptr || movedAway || startedTable.size() != dateDirCount) return false;
    for (std::uint32_t i = 0; i < dateDirCount; ++i)
        if (startedTable[i] != dateDirs[i]) return false;
    return true;
}

void platformStopFolderWatcher() {
    if (client == nullptr) return;
    const FolderWatchEvents* stopping = client;
    client = nullptr;
    stopping->stopped();
}
