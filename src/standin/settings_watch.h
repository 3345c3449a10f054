// The native stand-in of the watch of Tamrix.ini (platform/settings_watch.h):
// no thread; the file is the one the settings reads name (standin/recorder.h),
// read from disk, its last-write time a digest of its bytes (the tests write
// faster than a file system's clock moves); a test makes it busy, unreadable
// or its thread fail, and looks itself.
#pragma once

#include <cstdint>

// How often the watch was asked to start, and the look it was given.
std::uint32_t standinSettingsWatchStarts();
void (*standinSettingsLook())();

// The next reads find the file held open by a program that lets no one read
// it, the next looks find it unreadable with that error (0: neither), and
// the next start of the watch fails with that error (0: it starts).
void setStandinSettingsBusy(bool busy);
void setStandinSettingsError(std::uint32_t error);
void setStandinWatchStartError(std::uint32_t error);

// The file's last-write time fixed, as a file system whose clock moves in
// steps shows it, and how long ago it is (time 0: a digest of the bytes, long ago).
void setStandinSettingsTime(std::uint64_t time, std::uint32_t ageMs);

// How often the file's bytes were read.
std::uint32_t standinSettingsReads();

// Back to no watch started, nothing busy.
void resetStandinSettingsWatch();
