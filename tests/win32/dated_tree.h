// Real date directories for the dated-file tests under Wine: a scratch
// directory entered for the test and removed after it, files with a marker
// text, the host's import slots filled the way the host's loader fills them,
// and calls made through those slots the way the host's code makes them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/addresses.h"
#include "host/memory.h"
#include "win32/stand_in_host.h"

// Removes a directory and everything in it.
inline void removeTree(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE listing = FindFirstFileA((path + "\\*").c_str(), &found);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string child = path + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) removeTree(child);
            else DeleteFileA(child.c_str());
        } while (FindNextFileA(listing, &found));
        FindClose(listing);
    }
    RemoveDirectoryA(path.c_str());
}

// A fresh directory under the current one, made current while this lives.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const char* name) {
        GetCurrentDirectoryA(sizeof previous_, previous_);
        path_ = std::string(previous_) + "\\" + name;
        removeTree(path_);
        CreateDirectoryA(path_.c_str(), nullptr);
        entered_ = SetCurrentDirectoryA(path_.c_str()) != 0;
    }
    ~ScratchDirectory() {
        SetCurrentDirectoryA(previous_);
        removeTree(path_);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    bool entered() const { return entered_; }

private:
    char previous_[MAX_PATH] = {};
    std::string path_;
    bool entered_ = false;
};

// Makes every directory along a relative path such as "date\\180601".
// The directories of "date" as start-up lists them into the module's table:
// in the listing's order, none whose name begins with '.', at most 1024.
inline std::vector<std::string> listedDateDirectories() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE listing = FindFirstFileA("date\\*", &found);
    if (listing == INVALID_HANDLE_VALUE) return names;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && found.cFileName[0] != '.')
            names.push_back(found.cFileName);
    } while (names.size() < 1024 && FindNextFileA(listing, &found));
    FindClose(listing);
    return names;
}

inline void makeDirectories(const std::string& path) {
    for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
}

// Writes a file holding the text, making its directories first.
inline bool writeMarkedFile(const std::string& path, const std::string& text) {
    const std::size_t slash = path.rfind('\\');
    if (slash != std::string::npos) makeDirectories(path.substr(0, slash));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fwrite(text.data(), 1, text.size(), file);
    return std::fclose(file) == 0;
}

// What a handle reads from its start; the handle is closed.
inline std::string readAndClose(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) return "(invalid handle)";
    char buffer[256];
    DWORD got = 0;
    std::string text;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(handle);
    return text;
}

using CreateFileFn = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
using FindFirstFileFn = HANDLE(WINAPI*)(LPCSTR, LPWIN32_FIND_DATAA);

inline std::uint32_t kernelFunction(const char* name) {
    return static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

// The host's import slots as its loader leaves them: the real functions.
inline void fillHostImportSlots() {
    hostWrite<std::uint32_t>(kHostFindFirstFileSlot, kernelFunction("FindFirstFileA"));
    hostWrite<std::uint32_t>(kHostCreateFileSlot, kernelFunction("CreateFileA"));
}

// Calls through the slots, read afresh at each call as the host's
// "call dword ptr [slot]" reads them.
inline HANDLE createFileThroughSlot(const char* path, DWORD access = GENERIC_READ, DWORD share = FILE_SHARE_READ,
                                    DWORD disposition = OPEN_EXISTING) {
    const auto fn = reinterpret_cast<CreateFileFn>(std::uintptr_t{hostRead<std::uint32_t>(kHostCreateFileSlot)});
    return fn(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

inline HANDLE findFirstFileThroughSlot(const char* path, WIN32_FIND_DATAA* found) {
    const auto fn =
        reinterpret_cast<FindFirstFileFn>(std::uintptr_t{hostRead<std::uint32_t>(kHostFindFirstFileSlot)});
    return fn(path, found);
}

// The DLL loaded into the stand-in host whose slots hold the kernel's functions.
inline void loadOverTheKernelsFunctions(TamrixLoad& dll) {
    prepareStandInHost();
    fillHostImportSlots();
    ASSERT_TRUE(writeTamrixIni(""));
    dll.module = loadTamrix();
    writeTamrixIni("");
    ASSERT_NE(dll.module, nullptr);
}
