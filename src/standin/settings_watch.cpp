/*
 * Answers the platform's settings calls from the disk file and from variables the tests set. An
 * error or a busy flag is tested before the file is opened, so neither needs a real file. Starting
 * the watch only keeps the look it was handed; the test fetches that look and calls it itself. The
 * variables outlast a test, so each test that sets them relies on the reset.
 */
#include "standin/settings_watch.h"

#include <fstream>
#include <sstream>
#include <string>

#include "platform/settings_watch.h"
#include "standin/recorder.h"

namespace {

std::uint32_t starts = 0, reads = 0;
void (*givenLook)() = nullptr;
bool busy = false;
std::uint32_t error = 0, startError = 0;
std::uint64_t fixedTime = 0;
std::uint32_t fileAgeMs = 0xFFFFFFFFu;

std::string hostPath(const char* fileName) {
    std::string path(fileName);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// An empty file is not a missing one: it gives true with no bytes. Binary mode keeps CR LF as two
// bytes, so size and digest match the disk.
bool fileBytes(std::string& bytes) {
    std::ifstream file(hostPath(standinSettingsFile()), std::ios::binary);
    if (!file) return false;
    std::stringstream all;
    all << file.rdbuf();
    bytes = all.str();
    return true;
}

}  // namespace

std::uint32_t standinSettingsWatchStarts() { return starts; }
void (*standinSettingsLook())() { return givenLook; }
void setStandinSettingsBusy(bool value) { busy = value; }
void setStandinSettingsError(std::uint32_t value) { error = value; }
void setStandinWatchStartError(std::uint32_t value) { startError = value; }
void setStandinSettingsTime(std::uint64_t time, std::uint32_t ageMs) {
    fixedTime = time;
    fileAgeMs = ageMs;
}
std::uint32_t standinSettingsReads() { return reads; }

void resetStandinSettingsWatch() {
    starts = reads = 0;
    givenLook = nullptr;
    busy = false;
    error = startError = 0;
    fixedTime = 0;
    fileAgeMs = 0xFFFFFFFFu;
}

void platformResolveSettingsFile() {}

// The busy flag has no say here: a file held open still shows its size and time, and only the read
// answers Busy.
SettingsFacts platformSettingsFacts() {
    if (error != 0) return {SettingsFacts::Unreadable, 0, 0, error, 0};
    std::string bytes;
    if (!fileBytes(bytes)) return {SettingsFacts::Missing, 0, 0, 2, 0};
    std::uint64_t digest = 14695981039346656037ull;
    // The cast keeps a byte of 0x80 or above from being sign-extended into the digest's upper
    // bits.
    for (const char c : bytes) digest = (digest ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return {SettingsFacts::Present, bytes.size(), fixedTime != 0 ? fixedTime : digest, 0, fileAgeMs};
}

SettingsRead platformReadSettings(unsigned char* buffer, std::uint32_t capacity) {
    if (error != 0) return {SettingsRead::Unreadable, 0, error};
    if (busy) return {SettingsRead::Busy, 0, 32};
    std::string bytes;
    if (!fileBytes(bytes)) return {SettingsRead::Missing, 0, 2};
    // Counted only once the bytes are in hand, so busy, unreadable and missing answers leave the
    // count alone.
    ++reads;
    const std::uint32_t length = bytes.size() < capacity ? static_cast<std::uint32_t>(bytes.size()) : capacity;
    bytes.copy(reinterpret_cast<char*>(buffer), length);
    return {SettingsRead::Read, length, 0};
}

bool platformStartSettingsWatch(void (*look)(), std::uint32_t& failure) {
    // Failed starts count too, and leave an earlier look in place.
    ++starts;
    if (startError != 0) {
        failure = startError;
        return false;
    }
    givenLook = look;
    return true;
}
