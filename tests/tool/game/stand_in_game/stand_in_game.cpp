// A stand-in for the host's executable: linked at the host's base with the
// host's range spanned (zero) and KERNEL32.dll's FindFirstFileA and
// CreateFileA in the host's import slots (imports.S), it does what the host
// does that install and run depend on. It reports on standard output
// whether Tamrix.dll is loaded, whether its import of Tamrix.dll's
// getVersion was resolved (Windows refuses to start a program whose import
// is not found; Wine puts a stub in the slot and starts it), whether its
// motion site is patched, what the CreateFileA slot holds, and the first
// line of data\marker.txt opened through that slot (as the host opens its
// files), then its arguments; first of all its ANSI code page, the one its
// arguments and the host's file names are in.
//   --wait FILE   makes FILE.running, then stays running until FILE exists
//                 (at most a minute)
//   --exit N      exits with status N (default 0)
//   --open FILE   opens FILE through the slot as well, after the marker
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/addresses.h"

namespace {

constexpr HostAddr kMotionSite = 0x4068C2;  // its patch begins 54 56 B8 (push esp; push esi; mov eax, ...)

using CreateFileFunction = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

void* kernelFunction(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("KERNEL32.dll"), name));
}

// What the slot of the import of Tamrix.dll holds, found through the import
// directory of the image in memory (the file's, or the one tamrix run wrote)
// up to where the loader stops.
const char* moduleImportSlot() {
    const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    const DWORD directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory); d->Name && d->FirstThunk;
         ++d) {
        const char* name = reinterpret_cast<const char*>(base + d->Name);
        const char* file = std::strrchr(name, '\\') ? std::strrchr(name, '\\') + 1 : name;
        if (lstrcmpiA(file, "Tamrix.dll") != 0) continue;
        void* const slot = *reinterpret_cast<void* const*>(base + d->FirstThunk);
        HMODULE module = GetModuleHandleA("Tamrix.dll");
        return module && slot == reinterpret_cast<void*>(GetProcAddress(module, "getVersion")) ? "the module's"
                                                                                               : "unresolved";
    }
    return "no import of Tamrix.dll";
}

// Prints the first line of a file opened through the host's CreateFileA
// slot after the label.
void printFirstLine(CreateFileFunction createFile, const char* label, const char* path) {
    HANDLE file = createFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("%s: (cannot open %s)\n", label, path);
        return;
    }
    char line[128] = {};
    DWORD got = 0;
    ReadFile(file, line, sizeof line - 1, &got, nullptr);
    line[got] = '\0';
    line[std::strcspn(line, "\r\n")] = '\0';
    CloseHandle(file);
    std::printf("%s: %s\n", label, line);
}

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--exit") == 0) status = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--wait") == 0) {
            char running[MAX_PATH];
            std::snprintf(running, sizeof running, "%s.running", argv[i + 1]);
            CloseHandle(CreateFileA(running, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            for (int tries = 0; tries < 600 && GetFileAttributesA(argv[i + 1]) == INVALID_FILE_ATTRIBUTES; ++tries)
                Sleep(100);
        }
    }
    const auto* site = reinterpret_cast<const unsigned char*>(std::uintptr_t{kMotionSite});
    const auto createFile = *reinterpret_cast<CreateFileFunction*>(std::uintptr_t{kHostCreateFileSlot});
    std::printf("code page: %u\n", GetACP());
    std::printf("module: %s\n", GetModuleHandleA("Tamrix.dll") ? "loaded" : "not loaded");
    std::printf("getVersion slot: %s\n", moduleImportSlot());
    std::printf("motion site: %s\n", site[0] == 0x54 && site[1] == 0x56 && site[2] == 0xB8 ? "patched" : "not patched");
    std::printf("CreateFileA slot: %s\n",
                reinterpret_cast<void*>(createFile) == kernelFunction("CreateFileA") ? "the kernel's" : "another function");

    printFirstLine(createFile, "marker", "data\\marker.txt");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--open") != 0) continue;
        char label[MAX_PATH + 8];
        std::snprintf(label, sizeof label, "opened %s", argv[i + 1]);
        printFirstLine(createFile, label, argv[i + 1]);
    }
    for (int i = 1; i < argc; ++i) std::printf("argument %d: [%s]\n", i, argv[i]);
    std::fflush(stdout);
    return status;
}
