/*
 * Keeps one static set of tables that start-up fills and the report reads. A write or flush is
 * credited to the step begun last, so noteStepBegun must run before the step touches the host.
 * Names and reasons are kept as pointers, not copies, so callers must pass strings that outlive
 * the notes, such as literals.
 */
#include "core/startup_notes.h"

#include <cstring>

namespace {

StartUpNotes notes;

StepNote* currentStep() { return notes.stepCount == 0 ? nullptr : &notes.steps[notes.stepCount - 1]; }

void noteFailure(StepNote& step, HostAddr addr, std::uint32_t error, bool flush) {
    // The first failure of a step stays; later ones change neither its address nor its error.
    if (step.failed || step.flushFailed) return;
    step.failedAt = addr;
    step.error = error;
    step.failed = !flush;
    step.flushFailed = flush;
}

}  // namespace

const StartUpNotes& startUpNotes() { return notes; }

void clearStartUpNotes() { std::memset(&notes, 0, sizeof notes); }

void noteSettingRead(const char* section, const char* key, std::int32_t defaultValue, bool isSigned,
                     std::uint32_t value) {
    // Start-up makes at most 19 reads, so the 24 entries hold them all; a read beyond the capacity
    // would go unnoted.
    if (notes.settingCount == kSettingNoteCapacity) return;
    // The value read fills both value and taken, and the null reason marks it as not replaced.
    notes.settings[notes.settingCount++] = SettingNote{section, key, defaultValue, isSigned, value, value, nullptr};
}

void noteSettingReplaced(const char* section, const char* key, std::uint32_t taken, const char* why) {
    // Searches from the newest note back, so a key read twice has its latest read changed. With no
    // notes the loop ends at once.
    for (std::uint32_t i = notes.settingCount; i-- > 0;) {
        SettingNote& note = notes.settings[i];
        if (std::strcmp(note.section, section) != 0 || std::strcmp(note.key, key) != 0) continue;
        note.taken = taken;
        note.why = why;
        return;
    }
}

void noteStepBegun(const char* step) {
    if (notes.stepCount == kStepNoteCapacity) return;
    notes.steps[notes.stepCount++] = StepNote{step, 0, 0, 0, 0, 0, false, false};
}

void noteHostWrite(HostAddr addr, std::uint32_t length, bool succeeded, std::uint32_t error) {
    StepNote* step = currentStep();
    if (step == nullptr) return;
    if (!succeeded) return noteFailure(*step, addr, error, false);
    // A full table loses only the lookup by address; the step's range and count below still grow.
    if (notes.writeCount < kWriteNoteCapacity)
        notes.writes[notes.writeCount++] = WriteNote{addr, length, notes.stepCount - 1};
    const HostAddr end = addr + length;
    // low starts at 0, so the first write must set it outright. Writes of 4 bytes at 0x1000 and 2
    // at 0x2000 give [0x1000, 0x2002), the gap included.
    if (step->writes == 0 || addr < step->low) step->low = addr;
    if (step->writes == 0 || end > step->high) step->high = end;
    ++step->writes;
}

void noteHostFlush(HostAddr addr, bool succeeded, std::uint32_t error) {
    StepNote* step = currentStep();
    if (step != nullptr && !succeeded) noteFailure(*step, addr, error, true);
}

const StepNote* stepThatWrote(HostAddr address) {
    for (std::uint32_t i = 0; i < notes.writeCount; ++i) {
        const WriteNote& write = notes.writes[i];
        // Subtracting after the first test avoids forming addr + length, which could wrap. Where
        // writes overlap, the earliest one names the step.
        if (address >= write.addr && address - write.addr < write.length) return &notes.steps[write.step];
    }
    return nullptr;
}
