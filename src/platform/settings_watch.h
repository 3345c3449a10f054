// What a reload of Tamrix.ini while the game runs (core/reload.h) asks of
// the system: the settings file as start-up named it, made full once so that
// a later change of the current directory does not move it; its size and
// last-write time, seen without opening it; its bytes, read through the
// system as the game's own reads go (on Windows, from the VirtualStore where
// the system redirects the game's reads there), in one short open that lets
// every other program read, write, rename and delete it meanwhile; and a
// thread of the module's own that looks again every kSettingsLookMs. The
// DLL's are in platform/windows_settings_watch.cpp; the native stand-ins in
// standin/settings_watch.cpp start no thread: the tests look themselves.
#pragma once

#include <cstdint>

constexpr std::uint32_t kSettingsLookMs = 100;

// Makes the settings file's full path against the current directory.
void platformResolveSettingsFile();

// The file as its folder shows it, and how long ago its last-write time is
// by the system's clock (0 for a time to come).
struct SettingsFacts {
    enum Kind { Present, Missing, Unreadable } kind;
    std::uint64_t size;
    std::uint64_t lastWrite;  // the system's own units
    std::uint32_t error;      // the system's, when unreadable
    std::uint32_t ageMs;
    // The same file as far as its folder tells, whenever it is asked.
    bool operator==(const SettingsFacts& o) const {
        return kind == o.kind && size == o.size && lastWrite == o.lastWrite && error == o.error;
    }
};
SettingsFacts platformSettingsFacts();

// The file's bytes, at most capacity of them (a longer file fills the
// buffer). Busy: another program holds it open without letting others read
// it, or has locked it.
struct SettingsRead {
    enum Kind { Read, Missing, Busy, Unreadable } kind;
    std::uint32_t length;
    std::uint32_t error;  // the system's, when not read
};
SettingsRead platformReadSettings(unsigned char* buffer, std::uint32_t capacity);

// Starts the thread that calls look every kSettingsLookMs, once per process;
// from then on the module stays loaded until the process ends. False, with
// the system's error, when no thread could be started: the module is then
// left as it was (a FreeLibrary still unloads it).
bool platformStartSettingsWatch(void (*look)(), std::uint32_t& error);
