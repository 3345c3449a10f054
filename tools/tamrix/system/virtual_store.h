// Where Windows redirects the game's files. The game is an old 32-bit
// program without a manifest, so Windows virtualises it: a file it cannot
// write in a protected folder is written to the user's
// %LOCALAPPDATA%\VirtualStore\<the folder's path without its drive>, and
// once a file is there the game reads it in place of the one in the game
// folder (a Tamrix.log lands there; a Tamrix.ini saved there by an editor
// that could not write the game folder shadows the real one). tamrix.exe
// runs as the invoker and is not redirected, so it looks in both places.
#pragma once

#include <string>

// The VirtualStore folder that stands for GAME_FOLDER; empty when Windows
// does not virtualise it or LOCALAPPDATA is not set.
//
// Windows virtualises the system drive's \Program Files, \Program Files
// (x86) and \Windows with their subfolders (\ProgramData lets users create
// files, so its writes seldom go to the store, and is left out here). The
// path is made full first; a UNC path is not virtualised.
//
// Natively the game's folder is a Windows drive seen from Linux: the
// protected folder must stand right in a Wine prefix's drive folder
// (drive_c) or right in the root of a mounted file system (a Windows
// partition at /mnt/c), and LOCALAPPDATA names that user's AppData\Local
// (Linux sets none, so without it nothing is looked for). Wine itself
// redirects nothing; its prefix is only laid out the same way.
std::string virtualStoreFolder(const std::string& gameFolder);
// Whether Windows virtualises GAME_FOLDER, whether or not LOCALAPPDATA is set.
bool isVirtualised(const std::string& gameFolder);

// Where the game reads and writes NAME of GAME_FOLDER: the copy in the
// VirtualStore when there is one, else the one in the game folder (each
// found in any case of its name).
struct GameFile {
    std::string inGameFolder;  // the path in the game folder (whether or not it is there)
    std::string inStore;       // the VirtualStore copy; empty when there is none
    // The one the game reads and writes.
    const std::string& used() const { return inStore.empty() ? inGameFolder : inStore; }
};
GameFile findGameFile(const std::string& gameFolder, const char* name);
