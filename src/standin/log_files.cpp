/*
 * Plays the earlier-log calls and the log calls on a map from exact file name to text. Opening an
 * earlier file leaves a pointer in shared state, reads copy from it at a given offset, and closing
 * drops the pointer. Making a log creates or empties an entry and remembers its name, by which
 * appends and the tests' readers find it again. The hold on an entry decides which opens, moves
 * and creations fail.
 */
#include "standin/log_files.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/log_files.h"
#include "platform/report.h"

namespace {

struct File {
    std::string text;
    StandinHold hold = StandinHold::None;
};

// Map nodes stay in place, so a pointer from fileNamed stays good while other names come and go,
// until its own entry is erased.
std::map<std::string, File> files;
bool logFails = false;
bool logOpen = false;
int logsMade = 0;
// The log is looked up by this name at each use: once its file is moved away, its text reads as
// empty and appends fail until a log is made again.
std::string logName;
std::string noText;
// Points into the map, so an open file is to be closed before its entry is moved or removed.
const File* earlier = nullptr;
std::mutex logAppends;

constexpr std::uint32_t kSharingViolation = 32, kAccessDenied = 5, kNotFound = 2;

File* fileNamed(const std::string& name) {
    const auto found = files.find(name);
    return found == files.end() ? nullptr : &found->second;
}

}  // namespace

void resetStandinLogFiles() {
    files.clear();
    logFails = false;
    logOpen = false;
    logsMade = 0;
    logName.clear();
    earlier = nullptr;
}

void setStandinLogFails(bool fails) { logFails = fails; }

const std::string& standinLogText() {
    const File* log = fileNamed(logName);
    return log == nullptr ? noText : log->text;
}

bool standinLogOpen() { return logOpen; }
const std::string& standinLogName() { return logName; }
int standinLogsMade() { return logsMade; }

void appendStandinLogText(const std::string& text) {
    if (File* log = fileNamed(logName)) log->text += text;
}

const std::string* standinFile(const std::string& name) {
    const File* file = fileNamed(name);
    return file == nullptr ? nullptr : &file->text;
}

// An entry that exists keeps its hold; only its text is replaced.
void setStandinFile(const std::string& name, const std::string& text) { files[name].text = text; }
void removeStandinFile(const std::string& name) { files.erase(name); }

void setStandinFileHold(const std::string& name, StandinHold hold) {
    if (File* file = fileNamed(name)) file->hold = hold;
}

const std::string* standinKeptCrash() { return standinFile("TamrixCrash.log"); }

EarlierFile platformEarlierOpen(const char* name, std::uint32_t* size, std::uint32_t* error) {
    earlier = fileNamed(name);
    *size = 0;
    *error = 0;
    // The comma sets the error first, then returns the right-hand value.
    if (earlier == nullptr) return *error = kNotFound, EarlierFile::Absent;
    if (earlier->hold == StandinHold::Writing) {
        earlier = nullptr;
        return *error = kSharingViolation, EarlierFile::HeldForWriting;
    }
    *size = static_cast<std::uint32_t>(std::min<std::size_t>(earlier->text.size(), 0xFFFFFFFFu));
    return EarlierFile::Open;
}

bool platformEarlierRead(std::uint32_t offset, char* out, std::uint32_t size, std::uint32_t* read) {
    *read = 0;
    if (earlier == nullptr) return false;
    // At or past the end the read succeeds with 0 bytes, and the subtraction below cannot wrap.
    // With 10 bytes of text, offset 8 and size 4 give 2 bytes.
    if (offset >= earlier->text.size()) return true;
    *read = static_cast<std::uint32_t>(std::min<std::size_t>(size, earlier->text.size() - offset));
    std::memcpy(out, earlier->text.data() + offset, *read);
    return true;
}

void platformEarlierClose() { earlier = nullptr; }

std::uint32_t platformMoveFile(const char* from, const char* to) {
    File* source = fileNamed(from);
    if (source == nullptr) return kNotFound;
    if (source->hold == StandinHold::SharingRead || source->hold == StandinHold::SharingReadWrite ||
        source->hold == StandinHold::Writing)
        return kSharingViolation;
    // Windows replaces no file another program has open.
    if (const File* target = fileNamed(to); target != nullptr && target->hold != StandinHold::None) return kAccessDenied;
    // Copied before the erase, which ends what `source` points to. The hold moves along with the
    // text.
    File moved = *source;
    files.erase(from);
    files[to] = moved;
    return 0;
}

bool platformStartLockTake() { return true; }
void platformStartLockGive() {}

bool platformLogCreate(const char* name, bool, std::uint32_t* error) {
    *error = 0;
    if (logFails) return *error = kAccessDenied, false;
    File* existing = fileNamed(name);
    // The other two viewer holds share writing, so the log can be emptied under them.
    if (existing != nullptr && (existing->hold == StandinHold::Writing || existing->hold == StandinHold::SharingRead))
        return *error = kSharingViolation, false;
    ++logsMade;
    logName = name;
    files[name].text.clear();
    logOpen = true;
    return true;
}

bool platformLogAppend(const char* bytes, std::uint32_t length) {
    std::lock_guard<std::mutex> hold(logAppends);
    File* log = fileNamed(logName);
    if (!logOpen || log == nullptr) return false;
    log->text.append(bytes, length);
    return true;
}

bool platformLogAppendAtEnd(const char* bytes, std::uint32_t length) { return platformLogAppend(bytes, length); }

// The name stays, so the text can still be read after closing.
void platformLogClose() { logOpen = false; }
