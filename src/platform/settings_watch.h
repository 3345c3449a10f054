// What a reload of Tamrix.ini while the game runs (core/reload.h) asks of
// the system: the settings file as start-up named it, made full once so that
// a later change of the current directory does not move it; a look at it
// that reads its bytes through the system as the game's own reads go (on
// Windows, from the VirtualStore where the system redirects the game's
// reads there); the profile reader on it; and a thread of the module's own
// that looks again every kSettingsLookMs. The DLL's are in
// platform/windows_settings_watch.cpp; the native stand-ins in
// standin/settings_watch.cpp start no thread: the tests look themselves.
#pragma once

#include <cstdint>

constexpr std::uint32_t kSettingsLookMs = 100;

// Makes the settings file's full path against the current directory.
void platformResolveSettingsFile();

struct SettingsLook {
    enum Kind { Read, Missing, Busy, Unreadable } kind;
    std::uint64_t fingerprint;  // of the bytes, when read
    std::uint32_t error;        // the system's, when unreadable
};

// The file's bytes, fingerprinted. askWriters: the file is opened without
// letting others write it, so that Busy says another program holds it open
// for writing (an editor amid its writes) or locked; only asked while a
// change settles, since for that moment an editor's own open would fail.
SettingsLook platformLookAtSettings(bool askWriters);

// GetPrivateProfileIntA of the settings file's full path.
std::uint32_t platformSettingsProfileInt(const char* section, const char* key, std::int32_t defaultValue);

// Starts the thread that calls look every kSettingsLookMs, once per process;
// from then on the module stays loaded until the process ends.
void platformStartSettingsWatch(void (*look)());
