// tamrix status: where things stand for a game, in one screen: its
// executable, the Tamrix.dll beside it, Tamrix.ini, the date folders and
// the module's last start-up report.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "game/game_check.h"
#include "pe/module_import.h"

// The executables of a folder and the one of them that fits.
struct FolderExecutables {
    bool readable = true;
    std::string error;
    std::vector<FolderExecutable> executables;  // every .exe, in listing order
    int fitting = 0;
    std::string picked;  // the one that fits, when exactly one does
    ModuleFile module;   // the Tamrix.dll beside them, which those that import it need
};
FolderExecutables folderExecutables(const std::string& folder);

// What status found, for the double-click's offer.
struct GameStatus {
    int exitStatus = 0;      // 0 all is well, 1 something to look at, 2 something cannot be read
    std::string game;        // the executable looked at; empty when none was picked
    bool fits = false;
    ModuleImport state = ModuleImport::Absent;
    InstallVerdict verdict;  // when it fits and is not installed
    ModuleFile moduleBeside;
};

// Prints the status of GAME.exe, or of the executable of a folder that fits.
GameStatus showStatus(const std::string& target);

void addStatusCommand(CLI::App& app);
