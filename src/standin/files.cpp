/*
 * Answers file opens, finds and one folder listing from lists in memory, and puts each of these
 * calls on record with its outcome. The lists are filled first; an open then looks its path up,
 * sets the thread's last error and gives a handle made from the file's index. The listing has a
 * handle and position of its own and leaves the last error alone. Only the last error is kept per
 * thread: the lists, the record and the position are shared without a lock.
 */
#include "standin/files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace {

struct Listed {
    std::string name;
    WinDword attributes;
};

struct File {
    std::string path;
    // Answers platformReadable alone; opens go by openError, so a file can be readable and still
    // refuse to open.
    bool readable;
    WinDword openError;  // 0: opens
};

std::vector<Listed> listing;
// The files, and the first of each path: the tool puts every copy of a
// campaign here, some 200,000 of them, and tests each many times. Looked up
// by the caller's text, without a copy of it. Kept to the process's end and
// not freed then: freeing them takes a Windows heap half a second.
struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
};
std::vector<File>& files = *new std::vector<File>;
// Holds indexes, not pointers, since files moves its elements as it grows.
std::unordered_map<std::string, std::size_t, PathHash, std::equal_to<>>& firstOf =
    *new std::unordered_map<std::string, std::size_t, PathHash, std::equal_to<>>;
std::vector<StandinFileCall> calls;
thread_local WinDword lastError = 0;  // each thread's, as the kernel keeps it

// The one listing handle; its position is the next entry to give.
char listingToken;
std::size_t listingPosition = 0;

// Handles of opens are kHandleBase + the index of the file opened.
constexpr std::uintptr_t kHandleBase = 0x10000;

const File* findFile(const char* path) {
    const auto found = firstOf.find(std::string_view(path));
    return found == firstOf.end() ? nullptr : &files[found->second];
}

void addFile(const File& file) {
    // The size before the push is the new file's index. For a path already present try_emplace
    // changes nothing: copies at 0 and 3 leave the path at 0.
    firstOf.try_emplace(file.path, files.size());
    files.push_back(file);
}

// The file must be an element of files, as its index is taken by pointer difference: the third
// file gets 0x10002.
WinHandle handleOf(const File* file) {
    return reinterpret_cast<WinHandle>(kHandleBase + static_cast<std::uintptr_t>(file - files.data()));
}

void copyListed(const Listed& listed, ListedEntry* entry) {
    entry->attributes = listed.attributes;
    // A longer name is cut to leave room for the terminating zero.
    const std::size_t length = std::min(listed.name.size(), std::size_t{kListedNameSize - 1});
    std::memcpy(entry->name, listed.name.data(), length);
    entry->name[length] = '\0';
    entry->shortName[0] = '\0';
}

std::string text(const char* path) { return path ? std::string(path) : std::string(); }

WinHandle open(StandinFileCall call) {
    const File* file = findFile(call.path.c_str());
    // Set on success too, where openError is 0, so an earlier failure does not linger.
    lastError = file == nullptr ? kStandinFileNotFound : file->openError;
    call.succeeded = lastError == 0;
    calls.push_back(call);
    return call.succeeded ? handleOf(file) : invalidHandle();
}

}  // namespace

// Handles given earlier must not be used after this: they are bare indexes and would name whatever
// file is added at the same place next.
void clearStandinFiles() {
    listing.clear();
    files.clear();
    firstOf.clear();
    calls.clear();
    listingPosition = 0;
    lastError = 0;
}

void addListedEntry(const std::string& name, WinDword attributes) { listing.push_back(Listed{name, attributes}); }

void addStandinFile(const std::string& path) { addFile(File{path, true, 0}); }

void lockStandinFile(const std::string& path) {
    // Goes through the whole list because a path may be there more than once. A path not yet added
    // is not remembered, so the file has to be added before it is locked.
    for (File& file : files)
        if (file.path == path) file.openError = kStandinSharingViolation;
}

void addStandinOddFile(const std::string& path, bool readable, WinDword openError) {
    addFile(File{path, readable, openError});
}

const std::vector<StandinFileCall>& standinFileCalls() { return calls; }
void clearStandinFileCalls() { calls.clear(); }

std::string standinHandlePath(WinHandle handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    // The lower bound is tested first, so that the subtraction cannot wrap.
    if (value < kHandleBase || value - kHandleBase >= files.size()) return {};
    return files[value - kHandleBase].path;
}

WinHandle platformCreateFile(HostAddr through, const char* fileName, WinDword desiredAccess, WinDword shareMode,
                             void* securityAttributes, WinDword creationDisposition, WinDword flagsAndAttributes,
                             WinHandle templateFile) {
    // The arguments other than the name are only recorded; access, sharing and disposition do not
    // change the outcome.
    StandinFileCall call{StandinFileCall::CreateFile, text(fileName)};
    call.through = through;
    call.desiredAccess = desiredAccess;
    call.shareMode = shareMode;
    call.securityAttributes = securityAttributes;
    call.creationDisposition = creationDisposition;
    call.flagsAndAttributes = flagsAndAttributes;
    call.templateFile = templateFile;
    return open(call);
}

WinHandle platformFindFirstFile(HostAddr through, const char* fileName, void* findData) {
    StandinFileCall call{StandinFileCall::FindFirstFile, text(fileName)};
    call.through = through;
    // The pointer is recorded and nothing is written through it, even when the find succeeds.
    call.findData = findData;
    return open(call);
}

WinHandle platformListFirst(const char* pattern, ListedEntry* entry) {
    StandinFileCall call{StandinFileCall::ListFirst, pattern};
    call.succeeded = std::strcmp(pattern, "date\\*") == 0 && !listing.empty();
    calls.push_back(call);
    if (!call.succeeded) return invalidHandle();
    copyListed(listing[0], entry);
    // Entry 0 has just been given. With two entries the next call gives entry 1 and the one after
    // fails. A new first call rewinds any walk under way, as both share this position.
    listingPosition = 1;
    return &listingToken;
}

bool platformListNext(WinHandle handle, ListedEntry* entry) {
    StandinFileCall call{StandinFileCall::ListNext, {}};
    call.succeeded = handle == &listingToken && listingPosition < listing.size();
    calls.push_back(call);
    if (!call.succeeded) return false;
    copyListed(listing[listingPosition++], entry);
    return true;
}

void platformListClose(WinHandle handle) {
    StandinFileCall call{StandinFileCall::ListClose, {}};
    call.succeeded = handle == &listingToken;
    calls.push_back(call);
}

// A sharing violation is a failure but not an absence, so it gives false here.
bool platformLastCallFoundNothing() {
    return lastError == kStandinFileNotFound || lastError == kStandinPathNotFound;
}

WinDword platformLastError() { return lastError; }
void platformSetLastError(WinDword error) { lastError = error; }

WinDword standinLastError() { return lastError; }

bool platformReadable(const char* path) {
    StandinFileCall call{StandinFileCall::Readable, path};
    const File* file = findFile(path);
    // The open error is neither consulted nor set: a file locked by lockStandinFile keeps the
    // answer it had.
    call.succeeded = file != nullptr && file->readable;
    calls.push_back(call);
    return call.succeeded;
}
