// The files of the game's folder as install and uninstall change them: read
// whole, written beside their place, flushed and renamed over it, so that a
// file is either the old one or the new one, never half-written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pe/pe_file.h"

enum class OpenResult { Opened, Missing, InUse, Unreadable };

// The executable read whole, and held so that no one else writes it until
// release (on Windows: opened for writing with no sharing of writes, which
// fails while the game runs). error says why when it is not opened.
class HeldFile {
public:
    explicit HeldFile(const std::string& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    OpenResult open(Bytes& bytes, std::string& error);
    void release();

private:
    std::string path_;
    void* handle_ = nullptr;
};

bool fileExists(const std::string& path);
bool readFile(const std::string& path, Bytes& bytes, std::string& error);

// Writes path + ".tamrix-new", flushes it to disk, and renames it over path.
// On failure path is as it was and the new file is gone.
bool replaceFile(const std::string& path, const Bytes& bytes, std::string& error);

// The system's calls that replaceFile makes on the new file, each false with
// errno or the thread's last error set as the system sets it. Tests put
// their own in place to see the order of the calls or to make one fail.
struct ReplaceFileCalls {
    bool (*write)(std::intptr_t file, const std::uint8_t* data, std::size_t size);  // all of it
    bool (*flush)(std::intptr_t file);
    bool (*rename)(const char* from, const char* to);  // over an existing file
};
extern ReplaceFileCalls replaceFileCalls;
extern const ReplaceFileCalls kSystemReplaceFileCalls;

bool removeFile(const std::string& path, std::string& error);

// Writes bytes back to path (as replaceFile) and only then removes backup,
// when one is named: where path cannot be written, the backup is the one
// copy left, so it stays.
bool putBack(const std::string& path, const Bytes& bytes, const std::string& backup, std::string& error);

// When the file was last written, in the system's finest unit (100 ns on
// Windows, 1 ns natively: only compared with another of the same system);
// false when it cannot be told.
bool lastWriteTime(const std::string& path, std::int64_t& time);

// The folder of a path ("." for a bare name), and a name in a folder.
std::string folderOf(const std::string& path);
std::string inFolder(const std::string& folder, const char* name);

#if defined(_WIN32)
// The full path of a path (GetFullPathName); empty when it cannot be made.
std::string fullPathOf(const std::string& path);
#endif

// The running tool's file, and its folder.
std::string toolPath();
std::string toolFolder();

// Whether this user may create a file in FOLDER, as the game started by it
// would write Tamrix.log there; true where it cannot be told.
bool canCreateIn(const std::string& folder);

// Whether the file is read-only (its attribute on Windows; no write
// permission for anyone natively).
bool isReadOnly(const std::string& path);
