// What start-up did, kept for its report: each settings read with the value
// taken, each install step with the range it wrote, and each write or flush
// that failed. Fixed tables, filled as start-up goes; nothing here changes
// what start-up does.
#pragma once

#include <cstdint>

#include "host/memory.h"

struct SettingNote {
    const char* section;
    const char* key;
    std::int32_t defaultValue;
    bool isSigned;          // shown as a signed value (else unsigned)
    std::uint32_t value;    // as read
    std::uint32_t taken;    // what the module took instead, when replaced
    const char* why;        // why it was replaced; null when it was not
};

struct StepNote {
    const char* step;       // the install routine's name
    HostAddr low, high;     // the bytes written, [low, high); low == high: none
    std::uint32_t writes;
    HostAddr failedAt;      // the first write or flush that failed
    std::uint32_t error;
    bool failed, flushFailed;
};

// One write that succeeded, with the step that made it, for naming the
// patch group of a fault in bytes the module wrote.
struct WriteNote {
    HostAddr addr;
    std::uint32_t length;
    std::uint32_t step;  // index into StartUpNotes::steps
};

constexpr std::uint32_t kSettingNoteCapacity = 24;
constexpr std::uint32_t kStepNoteCapacity = 24;
constexpr std::uint32_t kWriteNoteCapacity = 64;

struct StartUpNotes {
    SettingNote settings[kSettingNoteCapacity];
    std::uint32_t settingCount;
    StepNote steps[kStepNoteCapacity];
    std::uint32_t stepCount;
    WriteNote writes[kWriteNoteCapacity];
    std::uint32_t writeCount;
};

// The step whose write holds an address; null when no write does.
const StepNote* stepThatWrote(HostAddr address);

const StartUpNotes& startUpNotes();
void clearStartUpNotes();

void noteSettingRead(const char* section, const char* key, std::int32_t defaultValue, bool isSigned,
                     std::uint32_t value);
// The last read's value was replaced.
void noteSettingReplaced(const char* section, const char* key, std::uint32_t taken, const char* why);
void noteStepBegun(const char* step);
// A write or flush of the step begun last; error is the system's when it failed.
void noteHostWrite(HostAddr addr, std::uint32_t length, bool succeeded, std::uint32_t error);
void noteHostFlush(HostAddr addr, bool succeeded, std::uint32_t error);
