/*
 * Answers the platform's questions about time, process, paths, modules and memory from values that
 * tests set beforehand. Most of the state is shared by the whole process and goes back to its
 * defaults in one reset, which also empties the log folder. Readability is a list of address
 * ranges marked as unreadable, which the checked copy consults before it touches memory. File
 * existence is the exception, asked of the real disk.
 */
#include "standin/report.h"

#include "core/log_text.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstring>

namespace {

std::uint32_t clockMs = 0;
LocalTime localTime{1918, 7, 1, 12, 0, 0};
std::string executable;
std::uint32_t processId = 0;
std::string currentDirectory;
std::vector<StandinModule> modules;
std::vector<std::pair<std::string, HostAddr>> kernelFunctions;
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> unreadable;  // [begin, end)
bool allocationFails = false;
// One per thread, null until that thread sets it; resetStandinReport leaves it alone.
thread_local void* threadSlot = nullptr;

// Cuts the text to fit and ends it with a NUL: "abcdef" with size 4 gives "abc". The size must be
// at least 1, since size - 1 would wrap at 0.
void copyText(const std::string& text, char* out, std::uint32_t size) {
    const std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
}

}  // namespace

void resetStandinReport() {
    clockMs = 0;
    localTime = LocalTime{1918, 7, 1, 12, 0, 0};
    executable.clear();
    processId = 0;
    currentDirectory.clear();
    modules.clear();
    kernelFunctions.clear();
    unreadable.clear();
    allocationFails = false;
    resetStandinLogFiles();
}

void setStandinClock(std::uint32_t milliseconds, LocalTime time) {
    clockMs = milliseconds;
    localTime = time;
}

void setStandinExecutable(const std::string& path, std::uint32_t id) {
    executable = path;
    processId = id;
}

void setStandinCurrentDirectory(const std::string& path) { currentDirectory = path; }

void setStandinModules(const std::vector<StandinModule>& list) {
    modules = list;
    // The ranges are addresses within the stored copies, not the caller's list, so they are taken
    // after the assignment. An image of 0x3000 bytes unreadable from 0x1000 gets its last 0x2000
    // bytes marked.
    for (const StandinModule& module : modules)
        if (module.unreadableFrom < module.image.size())
            setStandinUnreadable(module.image.data() + module.unreadableFrom,
                                 static_cast<std::uint32_t>(module.image.size() - module.unreadableFrom));
}

void setStandinKernelFunction(const std::string& name, HostAddr address) {
    kernelFunctions.emplace_back(name, address);
}

// Index 0 gives 0x10000000 and index 2 gives 0x12000000.
HostAddr standinModuleBase(std::size_t index) {
    // Where nothing of the fake host space lies, a 16 MiB stretch a module.
    return static_cast<HostAddr>(0x10000000u + index * 0x1000000u);
}

std::uint32_t platformMilliseconds() { return clockMs; }
LocalTime platformLocalTime() { return localTime; }
std::uint32_t platformProcessId() { return processId; }
void platformExecutablePath(char* out, std::uint32_t size) { copyText(executable, out, size); }

void platformFullPath(const char* path, char* out, std::uint32_t size) {
    std::string full(path);
    // Only the dot is dropped, so the current directory is to be set without a trailing backslash:
    // "C:\Game" and ".\a.ini" give "C:\Game\a.ini". Other paths pass unchanged.
    if (full.rfind(".\\", 0) == 0) full = currentDirectory + full.substr(1);
    copyText(full, out, size);
}

void platformUtf8OfAnsi(const char* ansi, char* out, std::uint32_t size) {
    std::uint16_t wide[4096];
    std::uint32_t count = 0;
    // Each byte becomes the unit of the same value. The cast keeps bytes from 0x80 up from being
    // sign-extended: 0xE4 gives 0x00E4, not 0xFFE4. At most 4096 bytes are taken.
    for (; ansi[count] != '\0' && count < 4096; ++count) wide[count] = static_cast<unsigned char>(ansi[count]);
    utf8OfWide(wide, count, out, size);
}

// Natively the settings reader reads the file on disk, so this asks the disk too.
bool platformFileExists(const char* path) {
    std::string native(path);
    for (char& c : native)
        if (c == '\\') c = '/';
    std::error_code error;
    // With the error code passed, a path that cannot be examined gives false instead of throwing.
    return std::filesystem::is_regular_file(native, error);
}

void setStandinUnreadable(const void* address, std::uint32_t length) {
    const auto begin = reinterpret_cast<std::uintptr_t>(address);
    unreadable.emplace_back(begin, begin + length);
}

void clearStandinUnreadable() { unreadable.clear(); }

bool platformReadable(const void* address, std::uint32_t length) {
    const auto begin = reinterpret_cast<std::uintptr_t>(address);
    // Null is refused whatever the length, as is a range whose end wraps past the top of the
    // address space.
    if (address == nullptr || begin + length < begin) return false;
    // One shared byte is enough to refuse. With [100, 200) marked, 10 bytes from 90 end just
    // before it and pass, while 11 do not.
    for (const auto& [from, to] : unreadable)
        if (begin < to && begin + length > from) return false;
    return true;
}

bool platformCopyReadable(const void* address, void* out, std::uint32_t length) {
    // All or nothing: when any part is unreadable, `out` is left untouched.
    if (!platformReadable(address, length)) return false;
    std::memcpy(out, address, length);
    return true;
}

HostAddr platformKernelFunction(const char* name) {
    // The first match wins, so a name added twice keeps its first address until the reset.
    for (const auto& [known, address] : kernelFunctions)
        if (known == name) return address;
    return 0;
}

void platformForEachModule(bool (*visit)(const LoadedModule& module, void* context), void* context) {
    for (std::size_t i = 0; i < modules.size(); ++i) {
        const StandinModule& module = modules[i];
        // The base is the made-up host address, while the bytes are read through the image
        // pointer. The pointers lead into the stored list, so they last only until it is replaced
        // or reset.
        const LoadedModule loaded{standinModuleBase(i), module.image.data(), static_cast<std::uint32_t>(module.image.size()),
                                  module.name.c_str(), module.path.c_str()};
        if (!visit(loaded, context)) return;
    }
}

// Nothing to create: the thread_local variable is the slot.
bool platformThreadSlotCreate() { return true; }
void* platformThreadSlot() { return threadSlot; }
void platformSetThreadSlot(void* value) { threadSlot = value; }

// The memory comes from calloc, so it is given back with free.
void* platformAllocateZeroed(std::uint32_t bytes) { return allocationFails ? nullptr : std::calloc(bytes, 1); }

void setStandinAllocationFails(bool fails) { allocationFails = fails; }
