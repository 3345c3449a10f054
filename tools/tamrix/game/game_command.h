// The commands on the game's executable (host, install, uninstall, run)
// and what they share: their options, how they say what they did, and how
// they read the executable and the DLL.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "system/files.h"

constexpr const char* kSettingsFileName = "Tamrix.ini";
constexpr const char* kBackupSuffix = ".tamrix-backup";

struct GameOptions {
    std::string game;
    std::string dll;  // empty: Tamrix.dll beside the tool
    std::vector<std::string> arguments;  // run: everything after the game's path
};

// host, install and uninstall, on the command line; run (run_command.cpp),
// whose options end at GAME.exe.
void addInstallCommands(CLI::App& app);
void addRunCommand(CLI::App& app);

int runHost(const GameOptions& options);
int runInstall(const GameOptions& options);
int runUninstall(const GameOptions& options);

// "tamrix COMMAND: TEXT" on standard output.
void say(const char* command, const std::string& text);
// The same on standard error; returns status.
int fail(const char* command, int status, const std::string& text);

// Reads the executable and holds it; 0 when opened, else the exit status
// after saying why. What is no game's executable is refused (1) with what it
// is: a backup install keeps, the tool itself, a DLL; so is a read-only file,
// which neither command could replace keeping its attributes.
int holdGame(const char* command, const std::string& game, HeldFile& held, Bytes& bytes);

// The Tamrix.dll to install: the one named, or the one beside the tool.
bool moduleSource(const std::string& named, std::string& path, Bytes& bytes, std::string& error);

// A file in the game's folder, written with the separator the game's path
// uses. Natively, an entry there whose name differs in case only is that
// file, as Windows finds it (a backup tamrix.exe made as game.exe.tamrix-backup
// is GAME.exe's).
std::string besideGame(const std::string& game, const std::string& name);
std::string backupOf(const std::string& game);

// A test seam: with TAMRIX_TEST_STOP_AFTER_STEP=N in the environment, install
// and uninstall exit at once (status 99, as if killed) after their step N,
// so that a test can run the same command again from there.
void afterStep(int step);
