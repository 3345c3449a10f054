// The native stand-in of the directory listing and the watcher primitive
// (platform/folders.h). The tests give each directory its entries, make a
// directory's listing fail or its watch impossible, and signal what the
// watcher would tell themselves; the watcher has no thread: its start tells
// every directory of the table as changed at once, and a signal is told at
// the signal.
#pragma once

#include <string>
#include <vector>

#include "platform/folders.h"

struct StandinFolderEntry {
    std::string name;
    std::string shortName;  // empty when it has none
};

// Stops the watcher (its client releases the index) and forgets every
// directory.
void clearStandinFolders();

// The entries that listing the directory (a table entry such as
// "date\\180601") yields. A directory never set fails to list.
void setStandinFolder(const std::string& directory, const std::vector<StandinFolderEntry>& entries);
void failStandinFolder(const std::string& directory);

// The watcher cannot watch this directory: it is told as lost.
void unwatchableStandinFolder(const std::string& directory);

// Whether the watcher has started.
bool standinWatcherStarted();

// A change of the directory at the table's position.
void signalStandinFolderChange(unsigned position);

// The watch of the directory at the position was lost (cancelled or failed).
void signalStandinFolderLost(unsigned position);

// A directory came, went or was renamed in the parent: every position is
// lost, until the watcher watches each again by its path.
void signalStandinParentChange();
void watchStandinFoldersAgain();

// The process moved to another current directory (or back).
void moveStandinCurrentDirectory(bool away);

// While held, the caller promises to write no entry of the table: whether
// the index applies is then found once (again after a start or stop of the
// watcher or a move of the current directory) and not on each routed call,
// which reads the whole table. The tool holds it while it runs the module's
// choice on a campaign's days, some hundred thousand calls.
void holdStandinTable();
void releaseStandinTable();
