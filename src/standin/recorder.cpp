/*
 * Logs platform calls as events in one list, in call order, so that tests can check writes,
 * flushes, steps and settings reads against each other. A write is counted, compared with the
 * indices told to fail, copied into the fake host bytes if it may succeed, and logged with its
 * outcome.
 */
#include "standin/recorder.h"

#include <cstring>

#include "host/addresses.h"
#include "platform/files.h"
#include "platform/report.h"
#include "standin/fake_host.h"

namespace {

std::vector<PlatformEvent> events;
int writeCount = 0;
std::vector<int> failingWrites;
// Not part of what clearPlatformEvents resets: an image set by a test stays until another is set.
MainImage mainImage = fittingMainImage();
char processToken;  // its address is the process pseudo-handle

}  // namespace

const std::vector<PlatformEvent>& platformEvents() { return events; }

void clearPlatformEvents() {
    events.clear();
    writeCount = 0;
    failingWrites.clear();
}

// Replaces the earlier choice. Indices start at 0, so -1 matches no write.
void failPlatformWrite(int index) { failingWrites.assign(1, index); }

void failPlatformWrites(const std::vector<int>& indices) { failingWrites = indices; }

MainImage fittingMainImage() { return MainImage{kHostImageBase, 0x14C, kFakeHostEnd - kHostImageBase}; }

void setStandinMainImage(MainImage image) { mainImage = image; }

MainImage platformMainImage() { return mainImage; }

ProcessHandle platformCurrentProcess() { return &processToken; }

bool platformWriteMemory(ProcessHandle process, HostAddr addr, const void* bytes, std::uint32_t length) {
    PlatformEvent event{PlatformEvent::Write, {}, addr, {}, length, true, {}, 0, false};
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    event.bytes.assign(p, p + length);
    // Failed writes use up an index too: with 1 told to fail, the second call fails and the third
    // has index 2.
    const int index = writeCount++;
    // A handle other than the one platformCurrentProcess gives fails as well.
    bool fail = process != &processToken;
    for (int failing : failingWrites) fail |= index == failing;
    if (!fail) {
        if (std::uint8_t* dest = fakeHostBytes(addr, length)) std::memcpy(dest, bytes, length);
    }
    event.succeeded = !fail;
    if (fail) platformSetLastError(998);  // ERROR_NOACCESS, as for a page that cannot be written
    // Failed writes are logged too, with the bytes they would have written.
    events.push_back(std::move(event));
    return !fail;
}

bool platformFlushCode(ProcessHandle, HostAddr addr, std::uint32_t length) {
    events.push_back(PlatformEvent{PlatformEvent::Flush, {}, addr, {}, length, true, {}, 0, false});
    return true;
}

void platformTraceStep(const char* step) { events.push_back(PlatformEvent{PlatformEvent::Step, step, 0, {}, 0, true, {}, 0, false});
}

void recordProfileRead(const char* section, const char* key, const char* fileName, std::uint32_t value,
                       bool fromFile) {
    events.push_back(PlatformEvent{PlatformEvent::ProfileRead, std::string(section) + "." + key, 0, {}, 0, true,
                                   fileName, value, fromFile});
}
