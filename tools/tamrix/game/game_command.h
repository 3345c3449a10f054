// The commands on the game's executable (host, install, uninstall, run)
// and what they share: their options, how they say what they did, and how
// they read the executable and the DLL.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "game/files.h"

constexpr const char* kSettingsFileName = "Tamrix.ini";
constexpr const char* kBackupSuffix = ".tamrix-backup";

struct GameOptions {
    std::string game;
    std::string dll;  // empty: Tamrix.dll beside the tool
    std::vector<std::string> arguments;
};

// host, install, uninstall and run, on the command line.
void addInstallCommands(CLI::App& app);

int runHost(const GameOptions& options);
int runInstall(const GameOptions& options);
int runUninstall(const GameOptions& options);
int runRun(const GameOptions& options);

// "tamrix COMMAND: TEXT" on standard output.
void say(const char* command, const std::string& text);
// The same on standard error; returns status.
int fail(const char* command, int status, const std::string& text);

// Reads the executable and holds it; 0 when opened, else the exit status
// after saying why.
int holdGame(const char* command, const std::string& game, HeldFile& held, Bytes& bytes);

// The Tamrix.dll to install: the one named, or the one beside the tool.
bool moduleSource(const std::string& named, std::string& path, Bytes& bytes, std::string& error);
