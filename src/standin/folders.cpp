#include "standin/folders.h"

#include <pthread.h>

#include <cstdint>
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
// The same, for the check that the table is still that one, which every
// routed call makes (the tool makes some hundred thousand on a table of a
// thousand entries): each entry's text and its NUL as 8-byte words, the
// last one's bytes beyond the NUL masked off.
struct StartedWords {
    std::uint32_t first, count;  // of words
    std::uint64_t lastMask;
};
std::vector<StartedWords> startedRows;
std::vector<std::uint64_t> startedWords;

std::uint64_t wordAt(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

void rememberStartedWords(const char (*paths)[kDateDirEntrySize], std::uint32_t count) {
    startedRows.clear();
    startedWords.clear();
    for (std::uint32_t position = 0; position < count; ++position) {
        // Padded to whole words with zero bytes, as many as the row's room allows.
        char padded[kDateDirEntrySize + 8] = {};
        std::size_t length = 0;
        while (length + 1 < kDateDirEntrySize && paths[position][length] != '\0') ++length;
        std::memcpy(padded, paths[position], length);
        const std::uint32_t words = static_cast<std::uint32_t>(length / 8 + 1);
        const std::size_t inLast = length % 8 + 1;  // the last word's bytes that count, the NUL among them
        const std::uint64_t mask = inLast == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * inLast)) - 1;
        startedRows.push_back(StartedWords{static_cast<std::uint32_t>(startedWords.size()), words, mask});
        for (std::uint32_t w = 0; w < words; ++w) startedWords.push_back(wordAt(padded + 8 * w));
    }
}

// Whether the table's entry at the position still reads as when the watcher started.
bool sameAsStarted(std::uint32_t position) {
    const StartedWords& row = startedRows[position];
    const char* entry = dateDirs[position];
    const std::uint64_t* started = startedWords.data() + row.first;
    for (std::uint32_t w = 0; w + 1 < row.count; ++w)
        if (wordAt(entry + 8 * w) != started[w]) return false;
    const std::size_t at = 8 * static_cast<std::size_t>(row.count - 1);
    std::uint64_t last = 0;  // little-endian: the first bytes are the low ones
    if (at + 8 <= kDateDirEntrySize) last = wordAt(entry + at);
    else std::memcpy(&last, entry + at, kDateDirEntrySize - at);
    return (last & row.lastMask) == started[row.count - 1];
}
// Whether the table is held, and the answer found while it is: -1 none yet.
bool tableHeld = false;
int heldAnswer = -1;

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
    heldAnswer = -1;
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

void moveStandinCurrentDirectory(bool away) {
    movedAway = away;
    heldAnswer = -1;
}

void holdStandinTable() {
    tableHeld = true;
    heldAnswer = -1;
}

void releaseStandinTable() {
    tableHeld = false;
    heldAnswer = -1;
}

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

void platformChooseIndexLock() {}
void platformIndexLockShared() { pthread_rwlock_rdlock(&indexLock); }
void platformIndexUnlockShared() { pthread_rwlock_unlock(&indexLock); }
void platformIndexLockExclusive() { pthread_rwlock_wrlock(&indexLock); }
void platformIndexUnlockExclusive() { pthread_rwlock_unlock(&indexLock); }

void platformWatchFolders(const char*, const char (*paths)[kDateDirEntrySize], std::uint32_t count,
                          const FolderWatchEvents* events) {
    if (client != nullptr) return;
    client = events;
    heldAnswer = -1;
    startedTable.assign(paths, paths + count);
    rememberStartedWords(paths, count);
    client->started();
    for (std::uint32_t position = 0; position < count; ++position) watch(position);
}

bool platformIndexApplies() {
    if (tableHeld && heldAnswer >= 0) return heldAnswer == 1;
    bool applies = client != nullptr && !movedAway && startedTable.size() == dateDirCount;
    for (std::uint32_t i = 0; applies && i < dateDirCount; ++i) applies = sameAsStarted(i);
    if (tableHeld) heldAnswer = applies ? 1 : 0;
    return applies;
}

void platformStopFolderWatcher() {
    if (client == nullptr) return;
    const FolderWatchEvents* stopping = client;
    client = nullptr;
    heldAnswer = -1;
    stopping->stopped();
}
