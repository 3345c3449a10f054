// [System] Reload=1: Tamrix.ini read again while the game runs. A watch of
// the module's own (platform/settings_watch.h) looks at the file; once a
// change has settled it reads every setting again as start-up does
// (core/settings_set.h) into a whole new set with its derived values, writes
// what changed to Tamrix.log, and hands the set over in one store. The host's
// own thread takes it between two steps: the motion hook (or the creation of
// the player's aircraft) applies the whole set at once, so no step sees part
// of it; a new engine type waits for the next creation of the player's
// aircraft. Settings that decide what is patched are not applied, and said.
//
// With Reload 0 nothing here runs: no watch, no thread, and each hook pays
// one load of reloadAttention, which stays 0.
#pragma once

#include <atomic>
#include <cstdint>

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

// The hooks' one test: the motion hook and the aircraft hook (aircraftCreated).
void takeReloadedSettings(bool aircraftCreated);
inline void reloadCheckpoint(bool aircraftCreated) {
    if (reloadAttention.load(std::memory_order_relaxed) != 0) takeReloadedSettings(aircraftCreated);
}

// One look of the watch at the file (on the watch's thread, or a test's).
void lookForReload();

// What the info line says before its own text for a few seconds after a set
// was taken ("Tamrix.ini reloaded", or with the settings that need a
// restart), by the host's clock; null when nothing is to be said.
const char* reloadNotice();
constexpr std::int32_t kReloadNoticeMs = 5000;

// Back to no reload (for tests and tools that start the module more than once).
void forgetReload();
