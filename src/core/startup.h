#pragma once

// The settings file, relative to the host's current directory.
constexpr const char* kSettingsFile = ".\\Tamrix.ini";

// The module's one-time start-up, run on process attach.
void initializePlugin();
