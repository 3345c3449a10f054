#pragma once

#include <cstdint>

// The settings file, relative to the host's current directory.
constexpr const char* kSettingsFile = ".\\Tamrix.ini";

// The module's one-time start-up, run on process attach: the settings'
// reads and the install steps in their fixed order.
void initializePlugin();

// The read after them: [System] Log, 0 (nothing), 1 (the start-up report,
// the default) or 2 (the report and every distinct file request); any other
// value is taken as 1.
std::uint32_t readLogSetting();

// The read after Log: [System] Reload, nonzero to read Tamrix.ini again
// while the game runs (core/reload.h).
bool readReloadSetting();

// What process attach runs: initializePlugin, the Log and Reload reads, with
// Reload on the reload's preparation, then the report in Tamrix.log
// (core/startup_report.h) unless Log is 0.
void startPlugin();
