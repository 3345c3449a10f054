// What the tool makes of a settings file before it runs the module on it:
// whether it can take the file at all, and check's warnings, which fly
// shows too.
#pragma once

#include <string>
#include <vector>

// Why path cannot be taken as a settings file (missing or unreadable, a
// folder, not a text file), as a line for the user; empty when it can.
std::string settingsFileProblem(const std::string& path);

// Whether nothing at all is at path: the module then runs on every default.
bool settingsFileMissing(const std::string& path);

// check's warnings for the settings file at path, one line each.
std::vector<std::string> settingsWarnings(const std::string& path);

struct StartUp;
// The file's bytes (false where it cannot be read), the warnings for them
// with the module's start-up on them, and what a start-up step changes in
// the game, in a player's words: the parts check shows besides.
bool readSettingsBytes(const std::string& path, std::string& bytes);
std::vector<std::string> warningsFor(const std::string& bytes, const StartUp& run);
std::string stepMeaning(const std::string& step);
