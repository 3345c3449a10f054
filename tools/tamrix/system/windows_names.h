// How the game's file calls find names, for tamrix dates. The game runs on
// Windows or under Wine, which ignore ASCII case in every name, list a
// folder sorted without regard to case, and read a path the Windows way
// ('/' separates too, "." and ".." go before the lookup, trailing dots and
// spaces of a name drop). tamrix.exe asks the system it runs on; the native
// tool finds the same files on a file system that tells case apart.
#pragma once

#include <filesystem>
#include <string>

// False for a name holding a character no Windows name holds (such a file
// of a Linux folder is never found by the game).
bool isWindowsName(const std::string& name);

bool sameIgnoringCase(const std::string& a, const std::string& b);

// The order in which Wine lists a folder: byte by byte, ASCII letters taken
// as upper case (so "_x" comes after "Zz").
bool listedBefore(const std::string& a, const std::string& b);

// DIRECTORY's entry named NAME: the exact name when it is there, else the
// first listed whose name differs from it in ASCII case only; empty when
// none. A folder is listed once, at its first lookup.
std::filesystem::path findIgnoringCase(const std::filesystem::path& directory, const std::string& name);

// FOLDER's entry NAME as findIgnoringCase finds it, written as FOLDER is
// (with its separator: a folder given with '/' keeps it); FOLDER and NAME
// joined when there is none. Empty only for a FOLDER that is empty too.
std::string foundInFolder(const std::string& folder, const std::string& name);

// PATH as the game's file calls find it: natively each part that is not
// there as spelt is the first entry of its folder that differs from it in
// ASCII case only (a tamrix.ini for Tamrix.ini); tamrix.exe leaves that to
// the system. PATH itself where nothing matches.
std::string pathAsFound(const std::string& path);

// What the module's readability test (_access(path, 4), which answers for
// folders too) finds at DATE_FOLDER\DIRECTORY\FILE_NAME, DIRECTORY being a
// date directory's name and FILE_NAME what follows the request's last
// backslash, and where it is on disk.
struct DatedCopy {
    enum Kind { None, File, Folder } kind = None;
    std::filesystem::path onDisk;
};
DatedCopy findDatedCopy(const std::filesystem::path& dateFolder, const std::string& directory,
                        const std::string& fileName);
