// The native stand-in of the log's files (platform/log_files.h and the log
// of platform/report.h): a folder kept in memory, whose files tests lay
// out, hold as other programs would, and read back. Natively nothing is
// written to disk, so the tool that runs start-up writes no Tamrix.log.
#pragma once

#include <string>

// How another program holds a file, as the kernel's sharing rules take it.
enum class StandinHold {
    None,
    Writing,           // another game's live log: it cannot be opened for reading without sharing writes
    SharingReadWrite,  // a viewer sharing reading and writing but not deleting: no move, writes allowed
    SharingRead,       // a viewer sharing reading only: no move, no writes
    SharingAll,        // a viewer sharing reading, writing and deleting: it holds on through a move
};

// Back to an empty folder, the log made by no start.
void resetStandinLogFiles();

// Whether the next log may be made.
void setStandinLogFails(bool fails);
// The log made last: everything written to it, whether it is open, its
// name and how many times a log was made.
const std::string& standinLogText();
bool standinLogOpen();
const std::string& standinLogName();
int standinLogsMade();
// Lines added to the log made last after it was closed (as the DLL's crash
// handler adds its blocks to the log it keeps open).
void appendStandinLogText(const std::string& text);

// A file of the folder; null when there is none.
const std::string* standinFile(const std::string& name);
void setStandinFile(const std::string& name, const std::string& text);
void removeStandinFile(const std::string& name);
void setStandinFileHold(const std::string& name, StandinHold hold);
// TamrixCrash.log; null when there is none.
const std::string* standinKeptCrash();
