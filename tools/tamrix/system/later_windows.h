// The functions of Windows later than XP that the tool uses where they
// exist, found by name at run time so that tamrix.exe imports nothing XP
// lacks, each with the path XP takes beside it.
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <string>

// A test switch: with TAMRIX_TEST_OLDER_WINDOWS=1 in the environment the
// tool takes XP's paths everywhere (no later function is found, and Vista's
// refusal of the listing's newer options is laid out), which no run under
// Wine would take otherwise, since Wine has every function in every mode.
bool olderWindowsForced();

// KERNEL32's function of that name, or null where this Windows has none (or
// the test switch is on).
void* laterKernelFunction(const char* name);

// Whether two texts are the same with case ignored, compared unit by unit
// as the file system compares names: CompareStringOrdinal's answer where
// Windows has it (Vista and later); on XP each text's invariant upper case
// (LCMapStringW, LOCALE_INVARIANT) compared unit by unit. The two can
// differ only where the invariant locale's upper case of a letter is not
// the one of CompareStringOrdinal's table: letters of a later Unicode
// version than one of the tables, and a few rare ones (a title-case letter
// such as U+01C5 may be either's). Letters whose upper case is two units
// (the sharp s) are the same only to themselves in both.
bool sameIgnoringCase(const std::wstring& a, const std::wstring& b);
// XP's path of it, always.
bool sameInInvariantUpperCase(const std::wstring& a, const std::wstring& b);

// Whether this is Vista or later (KERNEL32 has GetTickCount64); false on XP
// or with the test switch on.
bool windowsIsVistaOrLater();

// Milliseconds since Windows started, in 64 bits: GetTickCount64's where
// Windows has it (Vista and later); on XP GetTickCount's 32 bits carried on
// past each wrap (every 49.7 days), as seen by calls made at least once a
// wrap. The static threads library takes this in place of its import of
// GetTickCount64 (system/tick_count_import.cpp) for its timed waits, which
// use only differences of it.
unsigned long long WINAPI tickCount64();
unsigned long long olderTickCount64();
#endif

// A 32-bit tick count carried into 64 bits: `now` read after `last`, less
// than one wrap later.
unsigned long long ticksCarriedOn(unsigned long now, unsigned long long last);
