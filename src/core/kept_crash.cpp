#include "core/kept_crash.h"

#include <cstring>

#include "dated/error_names.h"
#include "platform/log_files.h"
#include "platform/report.h"

const char* const kLogNames[kLogNameCount] = {"Tamrix.log", "Tamrix2.log", "Tamrix3.log", "Tamrix4.log"};

namespace {

struct Slot {
    EarlierRead state;
    std::uint32_t error;
    CrashScan scan;
    bool movedAway;  // its crash was kept under another name
};

// What the report says of it: a file of an earlier start holding a crash,
// and each thing not as usual.
struct Earlier {
    const char* file;
    std::uint32_t startsAgo;
};
enum class NoteKind : std::uint8_t { KeptCaught, Stays, Held, Unreadable, TooLarge, Unwritable, Writes };
struct Note {
    NoteKind kind;
    const char* file;
    const char* target;
    std::uint32_t error;  // 0 with Stays: the lock was not had
};
constexpr std::uint32_t kNoteRoom = 3 * kLogNameCount + 2;

Slot slots[kLogNameCount];
CrashScan keptScan;
char readBytes[kEarlierReadSize];
Earlier earlier[kLogNameCount + 2];
std::uint32_t earlierCount = 0;
Note notes[kNoteRoom];
std::uint32_t noteCount = 0;

void note(NoteKind kind, const char* file, const char* target = nullptr, std::uint32_t error = 0) {
    if (noteCount < kNoteRoom) notes[noteCount++] = Note{kind, file, target, error};
}

void noteEarlier(const char* file, std::uint32_t startsAgo) {
    if (startsAgo != 0 && earlierCount < sizeof earlier / sizeof *earlier) earlier[earlierCount++] = Earlier{file, startsAgo};
}

// Whether the log in slot A was written by a later start than the one in
// B: its first line's time is later, or, within the same second (two games
// started at once, a start right after a crash at start-up), its name is
// later: a start writes Tamrix2.log ... only where the names before it were
// taken as it started, by a game running or a crash kept there.
bool startedLater(std::uint32_t a, std::uint32_t b) {
    return slots[a].scan.startedAt > slots[b].scan.startedAt ||
           (slots[a].scan.startedAt == slots[b].scan.startedAt && a > b);
}

// The last start's log: of those read, the one whose start is the latest.
const Slot* lastStartsLog() {
    std::uint32_t last = kLogNameCount;
    for (std::uint32_t i = 0; i < kLogNameCount; ++i)
        if (slots[i].state == EarlierRead::Read && slots[i].scan.startedAt != 0 &&
            (last == kLogNameCount || startedLater(i, last)))
            last = i;
    return last == kLogNameCount ? nullptr : &slots[last];
}

// How many starts ago a log was written: as the last start's report said
// of it, one more; else counted by the logs written since.
std::uint32_t startsAgoOf(std::uint32_t index, const Slot* last) {
    const std::uint32_t said = last == nullptr ? 0 : earlierStartsAgo(last->scan, kLogNames[index]);
    if (said != 0 && last != &slots[index]) return said + 1;
    std::uint32_t newer = 0;
    for (std::uint32_t i = 0; i < kLogNameCount; ++i)
        newer += slots[i].state == EarlierRead::Read && startedLater(i, index);
    return newer + 1;
}

bool isThere(const char* file) {
    std::uint32_t size = 0, error = 0;
    const EarlierFile there = platformEarlierOpen(file, &size, &error);
    platformEarlierClose();
    return there != EarlierFile::Absent;
}

// What a kept file was, as the last start's report said, one start more;
// 0 when it is gone or nothing says.
std::uint32_t keptStartsAgo(const char* file, const Slot* last) {
    const std::uint32_t said = last == nullptr ? 0 : earlierStartsAgo(last->scan, file);
    return said != 0 && isThere(file) ? said + 1 : 0;
}

// Whether TamrixCrash.log holds a crash that faults the game caught must
// not replace; one that cannot be read is left alone.
bool keptCrashIsFatal() {
    std::uint32_t error = 0;
    const EarlierRead read = readEarlierFile(kKeptCrashFile, keptScan, &error);
    if (read == EarlierRead::Absent) return false;
    return read != EarlierRead::Read || holdsFatalCrash(keptScan);
}

void keepCrashes(bool locked) {
    const Slot* last = lastStartsLog();
    std::uint32_t crashAgo = keptStartsAgo(kKeptCrashFile, last);
    std::uint32_t caughtAgo = keptStartsAgo(kKeptCaughtFile, last);
    bool fatalKept = false;
    // Those that may have ended the game first, then the caught faults;
    // each oldest first, so that of two of one rank the newer keeps the name.
    bool done[kLogNameCount] = {};
    for (;;) {
        std::uint32_t next = kLogNameCount;
        for (std::uint32_t i = 0; i < kLogNameCount; ++i) {
            if (done[i] || slots[i].state != EarlierRead::Read || !holdsCrash(slots[i].scan)) continue;
            const bool fatal = holdsFatalCrash(slots[i].scan);
            if (next == kLogNameCount || fatal > holdsFatalCrash(slots[next].scan) ||
                (fatal == holdsFatalCrash(slots[next].scan) && slots[i].scan.startedAt < slots[next].scan.startedAt))
                next = i;
        }
        if (next == kLogNameCount) break;
        done[next] = true;
        Slot& slot = slots[next];
        const std::uint32_t ago = startsAgoOf(next, last);
        const bool fatal = holdsFatalCrash(slot.scan);
        const bool keptFatal = fatalKept || keptCrashIsFatal();
        const bool aside = !fatal && keptFatal;
        const char* target = aside ? kKeptCaughtFile : kKeptCrashFile;
        std::uint32_t error = 0;
        // Caught faults kept before a crash that ended the game go aside first.
        if (locked && fatal && !keptFatal && isThere(kKeptCrashFile)) {
            error = platformMoveFile(kKeptCrashFile, kKeptCaughtFile);
            if (error == 0) caughtAgo = crashAgo;
        }
        if (locked && error == 0) error = platformMoveFile(kLogNames[next], target);
        if (!locked || error != 0) {
            note(NoteKind::Stays, kLogNames[next], target, error);
            noteEarlier(kLogNames[next], ago);
            continue;
        }
        slot.movedAway = true;
        if (aside) {
            note(NoteKind::KeptCaught, kLogNames[next], target);
            caughtAgo = ago;
        } else {
            crashAgo = ago;
            fatalKept = fatalKept || fatal;
        }
    }
    // The kept files first, as the report has always begun with them.
    const std::uint32_t stays = earlierCount;
    Earlier stayed[kLogNameCount];
    std::memcpy(stayed, earlier, stays * sizeof *earlier);
    earlierCount = 0;
    noteEarlier(kKeptCrashFile, crashAgo);
    noteEarlier(kKeptCaughtFile, caughtAgo);
    for (std::uint32_t i = 0; i < stays; ++i) noteEarlier(stayed[i].file, stayed[i].startsAgo);
}

const char* createLog(bool keepOpen) {
    for (std::uint32_t i = 0; i < kLogNameCount; ++i) {
        const Slot& slot = slots[i];
        const char* name = kLogNames[i];
        switch (slot.state) {
            case EarlierRead::HeldForWriting: note(NoteKind::Held, name); continue;
            case EarlierRead::Unreadable: note(NoteKind::Unreadable, name, nullptr, slot.error); continue;
            case EarlierRead::TooLarge: note(NoteKind::TooLarge, name); continue;
            case EarlierRead::Read:
                if (holdsCrash(slot.scan) && !slot.movedAway) continue;  // said above: it stays
                break;
            case EarlierRead::Absent: break;
        }
        std::uint32_t error = 0;
        if (platformLogCreate(name, keepOpen, &error)) {
            if (i != 0) note(NoteKind::Writes, name);
            return name;
        }
        note(NoteKind::Unwritable, name, nullptr, error);
    }
    return nullptr;
}

}  // namespace

EarlierRead readEarlierFile(const char* name, CrashScan& scan, std::uint32_t* error) {
    beginCrashScan(scan);
    std::uint32_t size = 0;
    switch (platformEarlierOpen(name, &size, error)) {
        case EarlierFile::Absent: return EarlierRead::Absent;
        case EarlierFile::HeldForWriting: return EarlierRead::HeldForWriting;
        case EarlierFile::Unreadable: return EarlierRead::Unreadable;
        case EarlierFile::Open: break;
    }
    EarlierRead result = EarlierRead::Read;
    if (size > kLargestEarlierLog) result = EarlierRead::TooLarge;
    for (std::uint32_t at = 0; result == EarlierRead::Read && at < size;) {
        std::uint32_t read = 0;
        const std::uint32_t want = size - at < kEarlierReadSize ? size - at : kEarlierReadSize;
        if (!platformEarlierRead(at, readBytes, want, &read)) result = EarlierRead::Unreadable;
        if (read == 0) break;
        feedCrashScan(scan, readBytes, read);
        at += read;
    }
    platformEarlierClose();
    endCrashScan(scan);
    return result;
}

const char* keepCrashesAndCreateLog(bool keepOpen) {
    earlierCount = 0;
    noteCount = 0;
    const bool locked = platformStartLockTake();
    for (std::uint32_t i = 0; i < kLogNameCount; ++i) {
        Slot& slot = slots[i];
        slot.movedAway = false;
        slot.state = readEarlierFile(kLogNames[i], slot.scan, &slot.error);
    }
    keepCrashes(locked);
    const char* log = createLog(keepOpen);
    if (locked) platformStartLockGive();
    return log;
}

void keptCrashLines(ReportText& text) {
    for (std::uint32_t i = 0; i < earlierCount; ++i)
        reportLine(text, "earlier crash: %s, %u start%s ago", earlier[i].file, earlier[i].startsAgo,
                   earlier[i].startsAgo == 1 ? "" : "s");
    for (std::uint32_t i = 0; i < noteCount; ++i) {
        const Note& n = notes[i];
        char error[64];
        describeSystemError(n.error, error, sizeof error);
        switch (n.kind) {
            case NoteKind::KeptCaught:
                reportLine(text, "kept: %s as %s: faults the game caught and went on from, which do not replace the "
                                 "crash in %s", n.file, n.target, kKeptCrashFile);
                break;
            case NoteKind::Stays:
                if (n.error == 0)
                    reportLine(text, "kept: the crash in %s stays there: another start in this folder did not let "
                                     "go of the logs in time; the next start keeps it as %s", n.file, n.target);
                else
                    reportLine(text, "kept: the crash in %s stays there: it cannot be renamed %s (%s: another "
                                     "program holds one of them open); the next start tries again", n.file, n.target,
                               error);
                break;
            case NoteKind::Held:
                reportLine(text, "log: %s is being written by another program (another game running in this "
                                 "folder): left to it", n.file);
                break;
            case NoteKind::Unreadable:
                reportLine(text, "log: %s cannot be read (%s): left as it is", n.file, error);
                break;
            case NoteKind::TooLarge:
                reportLine(text, "log: %s is larger than any log the module writes (%u MiB): left as it is", n.file,
                           kLargestEarlierLog / (1024 * 1024));
                break;
            case NoteKind::Unwritable:
                reportLine(text, "log: %s cannot be written (%s)", n.file, error);
                break;
            case NoteKind::Writes:
                reportLine(text, "log: this start writes %s", n.file);
                break;
        }
    }
}
