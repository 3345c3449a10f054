// A game's "date" folder read from disk and laid out for the module's own
// listing filter, walk and choice, which run on the stand-in file functions:
// what tamrix dates and its timeline share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "system/windows_names.h"

struct DateFolderEntry {
    std::string name;
    bool directory;
    bool storeOnly = false;  // in Windows' VirtualStore copy of the folder alone
};

struct FoundCopy {
    DatedCopy::Kind kind;
    std::string spelling;  // a note of the name on disk where it is spelt otherwise
    std::string onDisk;  // the path's text
    bool inStore = false;  // the VirtualStore's copy, which the game gets in place of the folder's
    std::uintmax_t size = 0;  // of a file, as its directory's listing gave it
    bool sized = false;
};

// The folder's entries in the order the game's listing gives them (natively,
// the order Wine lists a folder in); none when it is no folder.
std::vector<DateFolderEntry> listDateFolder(const std::filesystem::path& dateFolder);

// The game folder's entries and its VirtualStore copy's together, as Windows
// lists them to the game: one of each name, in name order, those of the
// store alone marked; without a store, the folder's in its own order.
std::vector<DateFolderEntry> withStoreEntries(std::vector<DateFolderEntry> entries,
                                              const std::vector<DateFolderEntry>& store);

// One spelling of each name of a file in a date directory that the game can
// ask for (the host gets the same file by any spelling), in name order.
std::vector<std::string> datedFileNames(const std::filesystem::path& dateFolder,
                                        const std::vector<DateFolderEntry>& entries);
// The same of the folder and of its VirtualStore copy (STORE_FOLDER, with its
// entries) together, as the game sees them.
std::vector<std::string> datedFileNames(const std::filesystem::path& dateFolder,
                                        const std::vector<DateFolderEntry>& entries,
                                        const std::filesystem::path& storeFolder,
                                        const std::vector<DateFolderEntry>& storeEntries);

// A date directory's name note (dateDirectoryNameNote), where the six-digit
// name it should have is one of ENTRIES, saying so in place of the rename.
std::string directoryNameNote(const std::string& name, const std::vector<DateFolderEntry>& entries);

// The name the module routes by: what follows the last backslash.
std::string routedName(const std::string& request);

// Puts the listing and every dated copy of the requests' names in the
// stand-in and lets the module list its date directories. Returns what the
// module's readability test finds, by the candidate path it builds
// (date\DIRECTORY\NAME). A copy in STORE_FOLDER (the VirtualStore's date
// folder, when there is one) is the one the game reads. PROGRESS, where
// given, is shown each directory read.
class TimelineProgressLine;
std::map<std::string, FoundCopy> loadIntoModule(const std::filesystem::path& dateFolder,
                                                const std::vector<DateFolderEntry>& entries,
                                                const std::vector<std::string>& requests,
                                                const std::filesystem::path& storeFolder = {},
                                                TimelineProgressLine* progress = nullptr);
