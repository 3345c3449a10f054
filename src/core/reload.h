// [System] Reload=1: Tamrix.ini read again while the game runs. A watch of
// the module's own (platform/settings_watch.h) looks at the file's size and
// last-write time; once they have stayed the same for kReloadQuietLooks
// looks after a change, it reads the bytes, and when two reads a look apart
// agree it takes every setting from them with start-up's rules
// (core/profile_scan.h, core/settings_set.h) into a whole new set with its
// derived values, writes what changed to Tamrix.log, and hands the set over
// in one store. The watch never holds the file but for the moment of a read,
// shared for reading, writing and deleting, and reads a file no larger than
// kSettingsFileMost. The host's own thread takes the set at the first motion
// step of a frame (the host's clock tells a new one), so that every body of
// a frame is stepped with one set, or at the creation of the player's
// aircraft; a new engine type waits for the next creation of the player's
// aircraft. Settings that decide what is patched are not applied, and said,
// against what start-up installed, at every reload while they differ.
//
// With Reload 0 nothing here runs: no watch, no thread, and each hook pays
// a load of reloadNotesSteps and of reloadAttention, which stay false and 0.
// With Reload 1 and nothing pending, the motion hook also notes the clock.
#pragma once

#include <atomic>
#include <climits>
#include <cstdint>

#include "host/records.h"

// What a hook on the host's thread has to do for a reload, in bits.
constexpr std::uint32_t kReloadStartWatch = 1;  // the first hook starts the watch
constexpr std::uint32_t kReloadSetWaiting = 2;  // a new set waits to be taken
constexpr std::uint32_t kReloadTypeWaiting = 4; // a new engine type waits for the next aircraft
extern std::atomic<std::uint32_t> reloadAttention;

// After start-up has read every setting, Reload last (log: [System] Log as
// taken): the set in effect is start-up's, and the first hook starts the watch.
void prepareReload(std::uint32_t log);

// Whether start-up asked for reloads (Tamrix.log then stays open for them).
bool reloadWanted();

// Reload 1: the motion hook notes the host's clock at each step, in place,
// so that a set waiting is taken at the first step of a frame (a step at
// another time than the last one). Both are the host's thread's alone.
extern bool reloadNotesSteps;
extern std::int32_t lastStepClockMs;
constexpr std::int32_t kNoStepYet = INT32_MIN;

// The hooks' one test: the motion hook and the aircraft hook (aircraftCreated).
void takeReloadedSettings(bool aircraftCreated, bool frameBegins);
inline void reloadCheckpoint(bool aircraftCreated) {
    bool frameBegins = aircraftCreated;
    if (!aircraftCreated && reloadNotesSteps) {
        const std::int32_t now = hostClockMs();
        frameBegins = now != lastStepClockMs;
        lastStepClockMs = now;
    }
    if (reloadAttention.load(std::memory_order_relaxed) != 0) takeReloadedSettings(aircraftCreated, frameBegins);
}

// One look of the watch at the file (on the watch's thread, or a test's).
void lookForReload();

// Looks with the size and last-write time unchanged before the file is read,
// and the looks from a change to the set handed over: the quiet ones, then
// two reads that agree.
constexpr std::uint32_t kReloadQuietLooks = 10;
constexpr std::uint32_t kReloadLooksToTake = 1 + kReloadQuietLooks + 1;

// A file whose last-write time was this recent when it was taken may have
// changed since without its time or size moving (FAT32 keeps times in steps
// of 2 s): it is read once more when its time is that old.
constexpr std::uint32_t kReloadTimeStepMs = 4000;

// The largest Tamrix.ini read again: far more than any settings file holds
// (the sample with every comment is under 7 KB). A larger one is left as it
// is, and said once.
constexpr std::uint32_t kSettingsFileMost = 64 * 1024;

// What the info line says before its own text for a few seconds after a set
// was taken ("Tamrix.ini reloaded", or with the settings that need a
// restart), by the host's clock; null when nothing is to be said.
const char* reloadNotice();
constexpr std::int32_t kReloadNoticeMs = 5000;

// Back to no reload (for tests and tools that start the module more than once).
void forgetReload();
