#include "system/files.h"

#include "system/utf8_paths.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr const char* kNewSuffix = ".tamrix-new";
constexpr const char* kFolderError = "it is a folder, not a file";
// A folder where a file is to go: the system says no more than "access
// denied" (Windows) or "is a directory".
constexpr const char* kFolderInTheWay = "a folder of that name is in the way: move it away and try again";

bool isFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(pathOf(path), error);
}

#if defined(_WIN32)
// Every path below is UTF-8, and reaches the system by its wide calls.
std::string systemMessage(DWORD code) {
    wchar_t text[512] = {};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                   sizeof text / sizeof text[0], nullptr);
    std::string message = utf8Of(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

// Why path did not open: the system's message, or that it is a folder (which
// the system calls access denied).
std::string openError(const std::string& path, DWORD code) {
    const DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return kFolderError;
    return systemMessage(code);
}

bool readAll(HANDLE file, Bytes& bytes, std::string& error) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFFF) return error = "cannot tell its size", false;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        if (!ReadFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &got, nullptr) || got == 0)
            return error = systemMessage(GetLastError()), false;
        done += got;
    }
    return true;
}
#else
bool readAll(int fd, Bytes& bytes, std::string& error) {
    struct stat info;
    if (fstat(fd, &info) != 0) return error = std::strerror(errno), false;
    if (!S_ISREG(info.st_mode)) return error = S_ISDIR(info.st_mode) ? kFolderError : "not a regular file", false;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return error = got < 0 ? std::strerror(errno) : "it shrank while being read", false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}
#endif

#if defined(_WIN32)
bool systemWrite(std::intptr_t file, const std::uint8_t* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        DWORD put = 0;
        if (!WriteFile(reinterpret_cast<HANDLE>(file), data + done, static_cast<DWORD>(size - done), &put, nullptr))
            return false;
        if (put == 0) return SetLastError(ERROR_WRITE_FAULT), false;
        done += put;
    }
    return true;
}

bool systemFlush(std::intptr_t file) { return FlushFileBuffers(reinterpret_cast<HANDLE>(file)) != 0; }

bool systemRename(const char* from, const char* to) {
    return MoveFileExW(wideOf(from).c_str(), wideOf(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
#else
bool systemWrite(std::intptr_t file, const std::uint8_t* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = write(static_cast<int>(file), data + done, size - done);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        if (put == 0) return errno = EIO, false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool systemFlush(std::intptr_t file) { return fsync(static_cast<int>(file)) == 0; }

bool systemRename(const char* from, const char* to) { return rename(from, to) == 0; }
#endif

}  // namespace

const ReplaceFileCalls kSystemReplaceFileCalls{systemWrite, systemFlush, systemRename};
ReplaceFileCalls replaceFileCalls = kSystemReplaceFileCalls;

HeldFile::HeldFile(const std::string& path) : path_(path) {}
HeldFile::~HeldFile() { release(); }

#if defined(_WIN32)

OpenResult HeldFile::open(Bytes& bytes, std::string& error) {
    HANDLE file = CreateFileW(wideOf(path_).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        error = openError(path_, code);
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return OpenResult::Missing;
        return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ? OpenResult::InUse
                                                                               : OpenResult::Unreadable;
    }
    handle_ = file;
    return readAll(file, bytes, error) ? OpenResult::Opened : OpenResult::Unreadable;
}

void HeldFile::release() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

bool fileExists(const std::string& path) { return GetFileAttributesW(wideOf(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool readFile(const std::string& path, Bytes& bytes, std::string& error) {
    HANDLE file = CreateFileW(wideOf(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return error = openError(path, GetLastError()), false;
    const bool ok = readAll(file, bytes, error);
    CloseHandle(file);
    return ok;
}

bool replaceFile(const std::string& path, const Bytes& bytes, std::string& error) {
    if (isFolder(path)) return error = "cannot write " + path + ": " + kFolderInTheWay, false;
    const std::string temporary = path + kNewSuffix;
    HANDLE file = CreateFileW(wideOf(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return error = "cannot write " + temporary + ": " + systemMessage(GetLastError()), false;
    const auto written = reinterpret_cast<std::intptr_t>(file);
    bool ok = replaceFileCalls.write(written, bytes.data(), bytes.size()) && replaceFileCalls.flush(written);
    const DWORD writeError = GetLastError();
    CloseHandle(file);
    if (ok && replaceFileCalls.rename(temporary.c_str(), path.c_str())) return true;
    error = "cannot write " + path + ": " + systemMessage(ok ? GetLastError() : writeError);
    DeleteFileW(wideOf(temporary).c_str());
    return false;
}

bool removeFile(const std::string& path, std::string& error) {
    if (DeleteFileW(wideOf(path).c_str())) return true;
    error = "cannot remove " + path + ": " + systemMessage(GetLastError());
    return false;
}

bool lastWriteTime(const std::string& path, std::int64_t& time) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wideOf(path).c_str(), GetFileExInfoStandard, &data)) return false;
    time = static_cast<std::int64_t>((static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                     data.ftLastWriteTime.dwLowDateTime);
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/:");
    if (separator == std::string::npos) return ".";
    return path.substr(0, separator + (path[separator] == ':' || separator == 0 ? 1 : 0));
}

std::string inFolder(const std::string& folder, const char* name) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/' || folder.back() == ':') return folder + name;
    // The separator the folder is written with, so that a path given with
    // '/' (a Unix path under Wine) does not come out with both kinds.
    const std::size_t last = folder.find_last_of("\\/");
    return folder + (last != std::string::npos ? folder[last] : '\\') + name;
}

std::string fullPathOf(const std::string& path) {
    std::wstring full(32768, L'\0');
    const DWORD length = GetFullPathNameW(wideOf(path).c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return {};
    full.resize(length);
    return utf8Of(full);
}

std::string toolPath() {
    wchar_t path[32768] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    return length == 0 || length >= sizeof path / sizeof path[0] ? std::string() : utf8Of(path);
}

std::string toolFolder() {
    const std::string path = toolPath();
    return path.empty() ? "." : folderOf(path);
}

bool canCreateIn(const std::string& folder) {
    // A file made and gone at once: the folder's security, its read-only
    // medium and the share's rights all answer as they do for the game.
    const std::string probe = inFolder(folder, ("tamrix-probe-" + std::to_string(GetCurrentProcessId())).c_str());
    HANDLE file = CreateFileW(wideOf(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) return CloseHandle(file), true;
    const DWORD code = GetLastError();
    return code != ERROR_ACCESS_DENIED && code != ERROR_WRITE_PROTECT;
}

bool isReadOnly(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wideOf(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

#else

OpenResult HeldFile::open(Bytes& bytes, std::string& error) {
    const int fd = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = errno == EISDIR ? kFolderError : std::strerror(errno);
        if (errno == ENOENT || errno == ENOTDIR) return OpenResult::Missing;
        return errno == ETXTBSY ? OpenResult::InUse : OpenResult::Unreadable;
    }
    handle_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd) + 1);
    return readAll(fd, bytes, error) ? OpenResult::Opened : OpenResult::Unreadable;
}

void HeldFile::release() {
    if (handle_) close(static_cast<int>(reinterpret_cast<std::intptr_t>(handle_) - 1));
    handle_ = nullptr;
}

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool readFile(const std::string& path, Bytes& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return error = std::strerror(errno), false;
    const bool ok = readAll(fd, bytes, error);
    close(fd);
    return ok;
}

bool replaceFile(const std::string& path, const Bytes& bytes, std::string& error) {
    if (isFolder(path)) return error = "cannot write " + path + ": " + kFolderInTheWay, false;
    const std::string temporary = path + kNewSuffix;
    struct stat info;
    const mode_t mode = stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return error = "cannot write " + temporary + ": " + std::strerror(errno), false;
    bool ok = replaceFileCalls.write(fd, bytes.data(), bytes.size()) && replaceFileCalls.flush(fd);
    const int writeError = errno;
    ok = close(fd) == 0 && ok;
    if (ok && replaceFileCalls.rename(temporary.c_str(), path.c_str())) {
        // The rename itself is on disk once the folder is.
        const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
        return true;
    }
    error = "cannot write " + path + ": " + std::strerror(ok ? errno : writeError);
    unlink(temporary.c_str());
    return false;
}

bool removeFile(const std::string& path, std::string& error) {
    if (unlink(path.c_str()) == 0) return true;
    error = "cannot remove " + path + ": " + std::strerror(errno);
    return false;
}

bool lastWriteTime(const std::string& path, std::int64_t& time) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    time = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t separator = path.rfind('/');
    if (separator == std::string::npos) return ".";
    return separator == 0 ? "/" : path.substr(0, separator);
}

std::string inFolder(const std::string& folder, const char* name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string toolPath() {
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length <= 0 ? std::string() : std::string(path, static_cast<std::size_t>(length));
}

std::string toolFolder() {
    const std::string path = toolPath();
    return path.empty() ? "." : folderOf(path);
}

bool canCreateIn(const std::string& folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0 || (errno != EACCES && errno != EROFS && errno != EPERM);
}

bool isReadOnly(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0;
}

#endif

bool putBack(const std::string& path, const Bytes& bytes, const std::string& backup, std::string& error) {
    // The backup goes only once path holds the bytes again.
    return replaceFile(path, bytes, error) && (backup.empty() || removeFile(backup, error));
}
