// The native stand-in of the watch of Tamrix.ini (platform/settings_watch.h):
// no thread; the file is the one the settings reads name (standin/recorder.h),
// read from disk; a test makes it busy or unreadable, and looks itself.
#pragma once

#include <cstdint>

// How often the watch was asked to start, and the look it was given.
std::uint32_t standinSettingsWatchStarts();
void (*standinSettingsLook())();

// The next looks find the file held open for writing, or unreadable with
// that error (0: neither).
void setStandinSettingsBusy(bool busy);
void setStandinSettingsError(std::uint32_t error);

// Back to no watch started, nothing busy.
void resetStandinSettingsWatch();
