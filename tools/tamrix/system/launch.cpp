#include "system/launch.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "system/console_text.h"
#include "system/files.h"
#include "system/later_windows.h"
#include "pe/module_import.h"
#include "pe/pe_file.h"
#include "system/utf8_paths.h"
#endif

std::string windowsCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += ' ';
        if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += argument;
            continue;
        }
        // Backslashes are literal except before a quote, where each is doubled.
        line += '"';
        std::size_t backslashes = 0;
        for (char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

#if defined(_WIN32)

namespace {

bool readRemote(HANDLE process, std::uintptr_t at, void* bytes, std::size_t size) {
    SIZE_T done = 0;
    return ReadProcessMemory(process, reinterpret_cast<const void*>(at), bytes, size, &done) && done == size;
}

bool writeRemote(HANDLE process, std::uintptr_t at, const void* bytes, std::size_t size) {
    SIZE_T done = 0;
    return WriteProcessMemory(process, reinterpret_cast<void*>(at), bytes, size, &done) && done == size;
}

// The base of the new process's main image, from its process environment
// block, or the base its file asks for where that cannot be read.
std::uintptr_t remoteImageBase(HANDLE process, std::uintptr_t fileBase) {
    struct BasicInformation {
        LONG exitStatus;
        void* peb;
        ULONG_PTR affinity;
        LONG priority;
        ULONG_PTR processId, parentId;
    } information{};
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    const auto query =
        reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    std::uint32_t base = 0;
    ULONG length = 0;
    if (query && query(process, 0, &information, sizeof information, &length) == 0 &&
        readRemote(process, reinterpret_cast<std::uintptr_t>(information.peb) + 8, &base, 4) && base != 0)
        return base;
    return fileBase;
}

// Adds the module to the imports of the suspended process's main image: a
// new import directory after the image holds the old descriptors and one
// for the module, and the header in memory points at it. The loader, which
// has not run yet, then loads the module before any of the game's code.
bool addModuleToImports(HANDLE process, std::uintptr_t fileBase, const std::string& dllPath, std::string& error) {
    const std::uintptr_t base = remoteImageBase(process, fileBase);
    Bytes headers(4096);
    if (!readRemote(process, base, headers.data(), headers.size())) return error = "cannot read its image", false;
    PeImage image;
    if (!parsePe(headers, image, error, PeBuffer::HeadersOnly) || image.pe32Plus || image.directories.size() <= kImportDirectory)
        return error = "its image in memory is not the file's", false;

    // The descriptors as they are, up to where the loader stops; ours, by
    // its full path, after them.
    const PeDirectory imports = image.directory(kImportDirectory);
    Bytes descriptors;
    if (!collectImportDescriptors(
            [&](std::uint32_t i, std::uint8_t* descriptor) {
                return readRemote(process, base + imports.rva + i * kImportDescriptorSize, descriptor,
                                  kImportDescriptorSize);
            },
            descriptors))
        return error = "cannot read its import descriptors", false;
    const std::size_t tablesSize = moduleImportTables(descriptors, 0, dllPath).size();

    // Room above the image, within reach of a 32-bit RVA.
    const std::uintptr_t imageEnd = (base + image.sizeOfImage + 0xFFFF) & ~std::uintptr_t{0xFFFF};
    std::uintptr_t room = 0;
    for (std::uintptr_t at = imageEnd; at < 0x7FFF0000 && room == 0; at += 0x10000)
        room = reinterpret_cast<std::uintptr_t>(
            VirtualAllocEx(process, reinterpret_cast<void*>(at), tablesSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (room == 0) return error = "no room in its address space for the new import directory", false;
    const std::uint32_t rva = static_cast<std::uint32_t>(room - base);
    const Bytes tables = moduleImportTables(descriptors, rva, dllPath);
    if (!writeRemote(process, room, tables.data(), tables.size())) return error = "cannot write its new imports", false;

    // The import directory, and no bound imports, in the header.
    const std::uint32_t directories[4] = {rva, static_cast<std::uint32_t>(descriptors.size()) + 2 * kImportDescriptorSize,
                                          0, 0};  // the descriptors, ours and the empty one; no bound imports
    const std::uintptr_t importEntry = base + image.directoryOffset(kImportDirectory);
    DWORD old = 0;
    if (!VirtualProtectEx(process, reinterpret_cast<void*>(base), 4096, PAGE_READWRITE, &old))
        return error = "cannot change its header", false;
    bool ok = writeRemote(process, importEntry, directories, 8);
    if (image.directories.size() > kBoundImportDirectory)
        ok = ok && writeRemote(process, base + image.directoryOffset(kBoundImportDirectory), directories + 2, 8);
    VirtualProtectEx(process, reinterpret_cast<void*>(base), 4096, old, &old);
    if (!ok) return error = "cannot change its header", false;
    return true;
}

// The DLL's path as the loader reads an import's name: a string of bytes,
// which Windows reads in the ANSI code page and Wine as Latin-1, so that
// only ASCII means the same to both. A DLL in the game's own folder goes by
// its file name (the loader looks there first); another by its short path,
// where the volume keeps short names of ASCII. Empty where neither serves.
std::string loaderPath(const std::string& dll, const std::string& game) {
    const auto ascii = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    if (ascii(dll)) return dll;
    const std::string name = dll.substr(dll.find_last_of("\\/") + 1);
    if (ascii(name) && sameIgnoringCase(wideOf(folderOf(dll)), wideOf(folderOf(game)))) return name;
    wchar_t shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(wideOf(dll).c_str(), shortPath, MAX_PATH);
    const std::string shortened = length == 0 || length >= MAX_PATH ? std::string() : utf8Of(shortPath);
    return ascii(shortened) ? shortened : std::string();
}

}  // namespace

// STATUS_ENTRYPOINT_NOT_FOUND says that some module's import named a
// function its DLL does not export. Run has checked that the DLL exports
// getVersion, which the game's new import names, before it starts the game,
// so where that holds it is the DLL's own imports: on XP those of a
// Tamrix.dll built for later Windows; on Vista and later, where this
// build's imports all exist, a DLL that needs a still later Windows.
const char* loaderFailure(unsigned long status, bool vistaOrLater) {
    switch (status) {
        case 0xC0000135: return "the module did not load: Windows found no DLL of that name";
        case 0xC0000139:
            return vistaOrLater ? "the module did not load: the DLL exports no getVersion (it is not Tamrix.dll), or "
                                  "it imports a function this Windows lacks"
                                : "the module did not load: the DLL imports a function Windows XP lacks (a build for "
                                  "later Windows), or it exports no getVersion (it is not Tamrix.dll)";
        case 0xC000007B: return "the module did not load: the DLL is not a 32-bit Windows DLL";
        case 0xC0000142: return "the module did not load: its start-up failed";
        default: return nullptr;
    }
}

int launchWithModule(const std::string& game, std::uint32_t imageBase, const std::string& dllPath, bool alreadyImported,
                     const std::vector<std::string>& arguments) {
    const std::string fullGame = fullPathOf(game);
    if (fullGame.empty()) {
        std::fprintf(stderr, "tamrix run: cannot find %s\n", game.c_str());
        return 2;
    }
    const std::string importedPath = alreadyImported ? dllPath : loaderPath(dllPath, fullGame);
    if (importedPath.empty()) {
        std::fprintf(stderr,
                     "tamrix run: cannot name %s to the game's loader, which takes a DLL's path in ASCII only (this "
                     "one has no short name of ASCII either): put Tamrix.dll beside the game, or name one in a "
                     "folder of an ASCII name\n",
                     dllPath.c_str());
        return 2;
    }
    std::vector<std::string> line{fullGame};
    line.insert(line.end(), arguments.begin(), arguments.end());
    std::wstring commandLine = wideOf(windowsCommandLine(line));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = originalStandardHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = originalStandardHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = originalStandardHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    const std::wstring folder = wideOf(folderOf(fullGame));
    // What the tool wrote stands before what the game writes.
    std::fflush(nullptr);
    waitForConsoleText();
    if (!CreateProcessW(wideOf(fullGame).c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        folder.c_str(), &startup, &started)) {
        std::fprintf(stderr, "tamrix run: cannot start %s (error %lu)\n", fullGame.c_str(), GetLastError());
        return 2;
    }
    std::string error;
    if (!alreadyImported && !addModuleToImports(started.hProcess, imageBase, importedPath, error)) {
        TerminateProcess(started.hProcess, 2);
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        std::fprintf(stderr, "tamrix run: cannot add the module to %s: %s\n", fullGame.c_str(), error.c_str());
        return 2;
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(started.hProcess, &status);
    CloseHandle(started.hProcess);
    if (const char* failure = loaderFailure(status, windowsIsVistaOrLater())) {
        std::fprintf(stderr, "tamrix run: %s (%s; status 0x%08lX)\n", failure, dllPath.c_str(), status);
        return 2;
    }
    return static_cast<int>(status);
}

#endif
