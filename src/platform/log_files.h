// The files of the log at start-up, by name in the current directory: the
// earlier logs and kept crashes read and moved before this start's log is
// made, and a lock that keeps two starts in one folder from doing so at
// once. The DLL calls the Windows kernel (platform/windows_log_files.cpp);
// a module library built with TAMRIX_FAKE_HOST has the in-memory folder of
// standin/log_files.cpp.
#pragma once

#include <cstdint>

enum class EarlierFile : std::uint8_t {
    Absent,          // no such file
    Open,            // open for reading; nobody writes it
    HeldForWriting,  // another program has it open for writing (another game's live log)
    Unreadable,      // it cannot be opened (error says why)
};

// Opens an earlier file for reading, sharing reading and deleting but not
// writing: so it fails while another program writes it. size: its length
// (0xFFFFFFFF for 4 GiB or more).
EarlierFile platformEarlierOpen(const char* name, std::uint32_t* size, std::uint32_t* error);
// Reads from the file opened last; false at an error.
bool platformEarlierRead(std::uint32_t offset, char* out, std::uint32_t size, std::uint32_t* read);
void platformEarlierClose();

// Renames a file, replacing one of the new name: 0, or the system's error
// (another program holding either file, say).
std::uint32_t platformMoveFile(const char* from, const char* to);

// A lock of this folder's start-ups, across processes, waited for a few
// seconds at most (a start never hangs on another); false when it was not
// had in that time.
bool platformStartLockTake();
void platformStartLockGive();
