// The native stand-in of the directory listing and the watcher
// (platform/folders.h). The tests give each directory its entries, make a
// directory's listing fail or its watch impossible, and signal a change
// themselves; the watcher has no thread: its start reads every directory of
// the table at once, and a signalled change is read at the signal.
#pragma once

#include <string>
#include <vector>

#include "platform/folders.h"

struct StandinFolderEntry {
    std::string name;
    std::string shortName;  // empty when it has none
};

// Forgets every directory, stops the watcher and releases the index.
void clearStandinFolders();

// The entries that listing the directory (a table entry such as
// "date\\180601") yields. A directory never set fails to list.
void setStandinFolder(const std::string& directory, const std::vector<StandinFolderEntry>& entries);
void failStandinFolder(const std::string& directory);

// The watcher cannot watch this directory.
void unwatchableStandinFolder(const std::string& directory);

// Whether the watcher has started, and the number of directories it watches.
bool standinWatcherStarted();

// The watcher's reaction to a change signalled for the table's position.
void signalStandinFolderChange(unsigned position);

// The process moved to another current directory (or back).
void moveStandinCurrentDirectory(bool away);
