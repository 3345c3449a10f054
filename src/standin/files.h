// The native stand-in of the file functions (platform/files.h): one listing
// of "date\*" with entries in the order the tests give them, a set of files
// by their exact path text, and a log of every call. Opens give handles that
// name the file opened. Not thread-safe: the native tests are single-threaded.
#pragma once

#include <string>
#include <vector>

#include "platform/files.h"

// Forgets every listed entry, file and logged call.
void clearStandinFiles();

// An entry that the listing of "date\*" yields, after those added before it.
// With no entry at all the listing fails, as it does without a directory "date".
void addListedEntry(const std::string& name, WinDword attributes);

// A file that is readable and opens. A locked one is readable but every
// open or search of it fails, as a file held open elsewhere without sharing
// (ERROR_SHARING_VIOLATION). A path that is not there fails to open with
// ERROR_FILE_NOT_FOUND.
void addStandinFile(const std::string& path);
void lockStandinFile(const std::string& path);

// A path whose readability test and opens answer as given: the open or
// search fails with `openError` (0: it opens).
void addStandinOddFile(const std::string& path, bool readable, WinDword openError);

constexpr WinDword kStandinFileNotFound = 2, kStandinPathNotFound = 3, kStandinAccessDenied = 5,
                   kStandinSharingViolation = 32;

struct StandinFileCall {
    enum Kind { CreateFile, FindFirstFile, Readable, ListFirst, ListNext, ListClose };
    Kind kind;
    std::string path;  // CreateFile, FindFirstFile, Readable: the path; ListFirst: the pattern
    HostAddr through = 0;  // CreateFile, FindFirstFile: the function called through, 0 for the own import
    WinDword desiredAccess = 0, shareMode = 0;
    void* securityAttributes = nullptr;
    WinDword creationDisposition = 0, flagsAndAttributes = 0;
    WinHandle templateFile = nullptr;
    void* findData = nullptr;
    bool succeeded = false;
};
const std::vector<StandinFileCall>& standinFileCalls();
void clearStandinFileCalls();

// The last error as the stand-in's opens and platformSetLastError left it.
WinDword standinLastError();

// The path that a handle of platformCreateFile or platformFindFirstFile was
// opened on; empty for any other value.
std::string standinHandlePath(WinHandle handle);
