#include "dated/folder_index.h"

#include <cstdlib>
#include <cstring>

#include "core/state.h"
#include "platform/folders.h"

namespace {

// One folded name and the positions whose listing holds it, ascending. A
// name that no directory holds any more (a dead record) keeps its record, to
// be used again, until the dead records outnumber the live ones.
struct NameRecord {
    char* text;  // folded, NUL-terminated
    std::uint32_t length;
    std::uint32_t hash;
    std::uint16_t* positions;
    std::uint32_t count;
    std::uint32_t capacity;
};

// The names one directory's listing holds, as record numbers.
struct FolderNames {
    std::uint32_t* ids;
    std::uint32_t count;
    std::uint32_t capacity;
};

constexpr std::uint32_t kWordBits = 32;
// Below this many records, dead ones are never let go.
constexpr std::uint32_t kLeastRecordsToCompact = 64;
constexpr std::uint32_t kLeastSlots = 64;

NameRecord* records = nullptr;
std::uint32_t recordCount = 0;
std::uint32_t recordCapacity = 0;
std::uint32_t liveRecords = 0;  // records that some directory lists
// Open addressing over the records: record number + 1, 0 for a free slot.
std::uint32_t* slots = nullptr;
std::uint32_t slotCount = 0;  // 0 or a power of two
FolderNames folders[kDateDirCapacity];
// A set bit: the directory's listing is known.
std::uint32_t known[kDateDirCapacity / kWordBits];
std::size_t bytesHeld = 0;

// The listing being read by a refresh: folded names one after another,
// each with its NUL. Used by one refresh at a time, outside the lock;
// scratchBytes is its size as the lock's holders see it.
char* scratch = nullptr;
std::size_t scratchUsed = 0;
std::size_t scratchCapacity = 0;
bool scratchFailed = false;
std::size_t scratchBytes = 0;

inline unsigned char folded(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

std::uint32_t foldedHash(const char* name, std::uint32_t length) {
    std::uint32_t hash = 2166136261u;
    for (std::uint32_t i = 0; i < length; ++i) hash = (hash ^ folded(static_cast<unsigned char>(name[i]))) * 16777619u;
    return hash;
}

// Grows a block to hold at least `needed` items of `size` bytes.
bool grow(void** block, std::uint32_t* capacity, std::uint32_t needed, std::size_t size) {
    if (needed <= *capacity) return true;
    std::uint32_t next = *capacity < 4 ? 4 : *capacity * 2;
    while (next < needed) next *= 2;
    void* moved = std::realloc(*block, next * size);
    if (moved == nullptr) return false;
    bytesHeld += (next - *capacity) * size;
    *block = moved;
    *capacity = next;
    return true;
}

void setKnown(std::uint32_t position, bool value) {
    const std::uint32_t bit = 1u << (position % kWordBits);
    if (value) known[position / kWordBits] |= bit;
    else known[position / kWordBits] &= ~bit;
}

// The greatest position below `below` whose listing is not known, or -1.
// Positions from dateDirCount on are never looked at.
std::int32_t greatestUnknownBelow(std::uint32_t below) {
    if (below > dateDirCount) below = dateDirCount;
    std::int32_t word = static_cast<std::int32_t>(below / kWordBits);
    std::uint32_t mask = below % kWordBits == 0 ? 0u : (1u << (below % kWordBits)) - 1u;
    if (mask == 0) {
        --word;
        mask = ~0u;
    }
    for (; word >= 0; --word, mask = ~0u) {
        const std::uint32_t unknown = ~known[word] & mask;
        if (unknown != 0) return word * static_cast<std::int32_t>(kWordBits) + 31 - __builtin_clz(unknown);
    }
    return -1;
}

bool sameFolded(const NameRecord& record, const char* name, std::uint32_t length, std::uint32_t hash) {
    if (record.hash != hash || record.length != length) return false;
    for (std::uint32_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(record.text[i]) != folded(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

const NameRecord* findRecord(const char* name, std::uint32_t length, std::uint32_t hash) {
    if (slotCount == 0) return nullptr;
    for (std::uint32_t slot = hash & (slotCount - 1);; slot = (slot + 1) & (slotCount - 1)) {
        if (slots[slot] == 0) return nullptr;
        const NameRecord& record = records[slots[slot] - 1];
        if (sameFolded(record, name, length, hash)) return &record;
    }
}

// Puts every record in the zeroed slots, which take the old ones' place.
void placeRecords(std::uint32_t* fresh, std::uint32_t newSlotCount) {
    for (std::uint32_t id = 0; id < recordCount; ++id) {
        std::uint32_t slot = records[id].hash & (newSlotCount - 1);
        while (fresh[slot] != 0) slot = (slot + 1) & (newSlotCount - 1);
        fresh[slot] = id + 1;
    }
    std::free(slots);
    bytesHeld = bytesHeld + static_cast<std::size_t>(newSlotCount) * sizeof(std::uint32_t) -
                static_cast<std::size_t>(slotCount) * sizeof(std::uint32_t);
    slots = fresh;
    slotCount = newSlotCount;
}

bool rehash(std::uint32_t newSlotCount) {
    auto* fresh = static_cast<std::uint32_t*>(std::calloc(newSlotCount, sizeof(std::uint32_t)));
    if (fresh == nullptr) return false;
    placeRecords(fresh, newSlotCount);
    return true;
}

// The record of a folded name, made when there is none; -1 without memory.
std::int64_t recordFor(const char* name, std::uint32_t length) {
    const std::uint32_t hash = foldedHash(name, length);
    if (const NameRecord* found = findRecord(name, length, hash)) return found - records;
    if ((recordCount + 1) * 2 > slotCount && !rehash(slotCount == 0 ? kLeastSlots : slotCount * 2)) return -1;
    if (!grow(reinterpret_cast<void**>(&records), &recordCapacity, recordCount + 1, sizeof(NameRecord))) return -1;
    auto* text = static_cast<char*>(std::malloc(length + 1));
    if (text == nullptr) return -1;
    bytesHeld += length + 1;
    std::memcpy(text, name, length + 1);
    records[recordCount] = NameRecord{text, length, hash, nullptr, 0, 0};
    std::uint32_t slot = hash & (slotCount - 1);
    while (slots[slot] != 0) slot = (slot + 1) & (slotCount - 1);
    slots[slot] = recordCount + 1;
    return recordCount++;
}

// The first index in the record's positions that is not below `position`.
std::uint32_t lowerBound(const NameRecord& record, std::uint32_t position) {
    std::uint32_t low = 0, high = record.count;
    while (low < high) {
        const std::uint32_t middle = (low + high) / 2;
        if (record.positions[middle] < position) low = middle + 1;
        else high = middle;
    }
    return low;
}

// Drops every name the directory held from the index.
void dropFolderNames(std::uint32_t position) {
    FolderNames& folder = folders[position];
    for (std::uint32_t i = 0; i < folder.count; ++i) {
        NameRecord& record = records[folder.ids[i]];
        const std::uint32_t at = lowerBound(record, position);
        if (at < record.count && record.positions[at] == position) {
            std::memmove(record.positions + at, record.positions + at + 1,
                         (record.count - at - 1) * sizeof(std::uint16_t));
            if (--record.count == 0) --liveRecords;
        }
    }
    folder.count = 0;
}

// Adds one folded name to the directory's; false without memory.
bool addFolderName(std::uint32_t position, const char* name, std::uint32_t length) {
    const std::int64_t id = recordFor(name, length);
    if (id < 0) return false;
    NameRecord& record = records[id];
    const std::uint32_t at = lowerBound(record, position);
    if (at < record.count && record.positions[at] == position) return true;  // long and short name alike
    FolderNames& folder = folders[position];
    if (!grow(reinterpret_cast<void**>(&record.positions), &record.capacity, record.count + 1, sizeof(std::uint16_t)) ||
        !grow(reinterpret_cast<void**>(&folder.ids), &folder.capacity, folder.count + 1, sizeof(std::uint32_t)))
        return false;
    std::memmove(record.positions + at + 1, record.positions + at, (record.count - at) * sizeof(std::uint16_t));
    record.positions[at] = static_cast<std::uint16_t>(position);
    if (record.count++ == 0) ++liveRecords;
    folder.ids[folder.count++] = static_cast<std::uint32_t>(id);
    return true;
}

// A listed name the index can hold: the same characters a request's name
// must avoid. A directory with any other name is not known, since the file
// system may match such a name in ways that ASCII folding does not.
bool listedNameIsPlain(const char* name, std::size_t length) {
    if (length == 0) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c >= 0x80 || std::strchr("/:*?\"<>|\\", c) != nullptr) return false;
    }
    return name[length - 1] != '.' && name[length - 1] != ' ';
}

void keepListedName(const char* name) {
    const std::size_t length = std::strlen(name);
    if (length == 0) return;
    if (!listedNameIsPlain(name, length)) {
        scratchFailed = true;
        return;
    }
    if (scratchUsed + length + 1 > scratchCapacity) {
        std::size_t next = scratchCapacity < 4096 ? 4096 : scratchCapacity * 2;
        while (next < scratchUsed + length + 1) next *= 2;
        char* moved = static_cast<char*>(std::realloc(scratch, next));
        if (moved == nullptr) {
            scratchFailed = true;
            return;
        }
        scratch = moved;
        scratchCapacity = next;
    }
    for (std::size_t i = 0; i < length; ++i)
        scratch[scratchUsed + i] = static_cast<char>(folded(static_cast<unsigned char>(name[i])));
    scratch[scratchUsed + length] = '\0';
    scratchUsed += length + 1;
}

// Lets go of the dead records once they outnumber the live ones: the live
// ones are renumbered in order, and the directories' lists and the slots
// follow. Without the memory for it, everything stays as it is.
void compactRecords() {
    if (recordCount < kLeastRecordsToCompact || recordCount - liveRecords <= liveRecords) return;
    std::uint32_t newSlotCount = kLeastSlots;
    while ((liveRecords + 1) * 2 > newSlotCount) newSlotCount *= 2;
    const std::uint32_t keptCapacity = liveRecords == 0 ? 1 : liveRecords;
    auto* renumbered = static_cast<std::uint32_t*>(std::malloc(recordCount * sizeof(std::uint32_t)));
    auto* kept = static_cast<NameRecord*>(std::malloc(keptCapacity * sizeof(NameRecord)));
    auto* fresh = static_cast<std::uint32_t*>(std::calloc(newSlotCount, sizeof(std::uint32_t)));
    if (renumbered == nullptr || kept == nullptr || fresh == nullptr) {
        std::free(renumbered);
        std::free(kept);
        std::free(fresh);
        return;
    }
    std::uint32_t next = 0;
    for (std::uint32_t id = 0; id < recordCount; ++id) {
        NameRecord& record = records[id];
        if (record.count > 0) {
            renumbered[id] = next;
            kept[next++] = record;
            continue;
        }
        bytesHeld -= record.length + 1 + record.capacity * sizeof(std::uint16_t);
        std::free(record.text);
        std::free(record.positions);
    }
    for (FolderNames& folder : folders)
        for (std::uint32_t i = 0; i < folder.count; ++i) folder.ids[i] = renumbered[folder.ids[i]];
    std::free(renumbered);
    std::free(records);
    bytesHeld = bytesHeld + keptCapacity * sizeof(NameRecord) - recordCapacity * sizeof(NameRecord);
    records = kept;
    recordCount = next;
    recordCapacity = keptCapacity;
    placeRecords(fresh, newSlotCount);
}

// A directory's list of names that once held far more than it does now
// gives the rest back.
void trimFolderNames(FolderNames& folder) {
    if (folder.capacity <= 64 || folder.capacity / 4 < folder.count) return;
    const std::uint32_t next = folder.count < 4 ? 4 : folder.count;
    void* moved = std::realloc(folder.ids, next * sizeof(std::uint32_t));
    if (moved == nullptr) return;
    bytesHeld -= (folder.capacity - next) * sizeof(std::uint32_t);
    folder.ids = static_cast<std::uint32_t*>(moved);
    folder.capacity = next;
}

// The same for the listing's room, kept between refreshes.
void trimScratch() {
    if (scratchCapacity <= 4096 || scratchCapacity / 4 < scratchUsed) return;
    std::free(scratch);
    scratch = nullptr;
    scratchCapacity = 0;
}

void takeEntry(const FolderEntry& entry, void*) {
    keepListedName(entry.name);
    keepListedName(entry.shortName);
}

bool isDeviceName(const char* name, std::uint32_t length) {
    // The part before the first dot, without trailing spaces, names the device.
    std::uint32_t base = 0;
    while (base < length && name[base] != '.') ++base;
    while (base > 0 && name[base - 1] == ' ') --base;
    char upper[8];
    if (base < 3 || base > 7) return false;
    for (std::uint32_t i = 0; i < base; ++i) {
        const char c = name[i];
        upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    upper[base] = '\0';
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices)
        if (std::strcmp(upper, device) == 0) return true;
    return base == 4 && (std::memcmp(upper, "COM", 3) == 0 || std::memcmp(upper, "LPT", 3) == 0) && upper[3] >= '0' &&
           upper[3] <= '9';
}

}  // namespace

bool folderIndexCanAnswer(const char* name, std::uint32_t length) {
    return listedNameIsPlain(name, length) && !isDeviceName(name, length);
}

bool folderIndexNext(const char* name, std::uint32_t length, std::uint32_t below, std::uint32_t* position,
                     bool* listed) {
    const std::uint32_t hash = foldedHash(name, length);
    platformIndexLockShared();
    std::int32_t best = greatestUnknownBelow(below);
    bool bestListed = false;
    if (const NameRecord* record = findRecord(name, length, hash)) {
        const std::uint32_t at = lowerBound(*record, below);
        if (at > 0 && static_cast<std::int32_t>(record->positions[at - 1]) > best) {
            best = record->positions[at - 1];
            bestListed = true;
        }
    }
    platformIndexUnlockShared();
    if (best < 0) return false;
    *position = static_cast<std::uint32_t>(best);
    *listed = bestListed;
    return true;
}

void folderIndexRefresh(std::uint32_t position, const char* directory) {
    if (position >= dateDirCount) return;
    scratchUsed = 0;
    scratchFailed = false;
    const bool listedWell = platformListFolder(directory, takeEntry, nullptr) && !scratchFailed;

    platformIndexLockExclusive();
    dropFolderNames(position);
    bool complete = listedWell;
    for (std::size_t at = 0; complete && at < scratchUsed;) {
        const auto length = static_cast<std::uint32_t>(std::strlen(scratch + at));
        complete = addFolderName(position, scratch + at, length);
        at += length + 1;
    }
    if (!complete) dropFolderNames(position);
    setKnown(position, complete);
    trimFolderNames(folders[position]);
    compactRecords();
    trimScratch();
    scratchBytes = scratchCapacity;
    platformIndexUnlockExclusive();
}

void folderIndexForget(std::uint32_t position) {
    if (position >= kDateDirCapacity) return;
    platformIndexLockExclusive();
    dropFolderNames(position);
    setKnown(position, false);
    platformIndexUnlockExclusive();
}

void folderIndexForgetAll() {
    platformIndexLockExclusive();
    for (std::uint32_t position = 0; position < kDateDirCapacity; ++position) dropFolderNames(position);
    std::memset(known, 0, sizeof known);
    platformIndexUnlockExclusive();
}

void folderIndexClear() {
    platformIndexLockExclusive();
    for (std::uint32_t id = 0; id < recordCount; ++id) {
        std::free(records[id].text);
        std::free(records[id].positions);
    }
    for (FolderNames& folder : folders) {
        std::free(folder.ids);
        folder = FolderNames{nullptr, 0, 0};
    }
    std::free(records);
    std::free(slots);
    std::free(scratch);
    records = nullptr;
    recordCount = recordCapacity = liveRecords = 0;
    slots = nullptr;
    slotCount = 0;
    scratch = nullptr;
    scratchUsed = scratchCapacity = scratchBytes = 0;
    std::memset(known, 0, sizeof known);
    bytesHeld = 0;
    platformIndexUnlockExclusive();
}

std::size_t folderIndexBytes() {
    platformIndexLockShared();
    const std::size_t bytes = bytesHeld + scratchBytes;
    platformIndexUnlockShared();
    return bytes;
}
