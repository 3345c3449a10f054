#include <windows.h>

#include <cstring>

#include "core/crash_text.h"
#include "core/log_text.h"
#include "platform/report.h"

std::uint32_t platformMilliseconds() { return GetTickCount(); }

LocalTime platformLocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

std::uint32_t platformProcessId() { return GetCurrentProcessId(); }

namespace {

void utf8Of(const WCHAR* wide, std::uint32_t count, char* out, std::uint32_t size) {
    utf8OfWide(reinterpret_cast<const std::uint16_t*>(wide), count, out, size);
}

}  // namespace

void platformExecutablePath(char* out, std::uint32_t size) {
    WCHAR wide[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, wide, MAX_PATH * 4);
    if (length == 0 || length >= MAX_PATH * 4) out[0] = '\0';
    else utf8Of(wide, length, out, size);
}

void platformFullPath(const char* path, char* out, std::uint32_t size) {
    WCHAR relative[MAX_PATH], wide[MAX_PATH * 4];
    const int converted = MultiByteToWideChar(CP_ACP, 0, path, -1, relative, MAX_PATH);
    const DWORD length = converted == 0 ? 0 : GetFullPathNameW(relative, MAX_PATH * 4, wide, nullptr);
    if (length == 0 || length >= MAX_PATH * 4) {
        std::strncpy(out, path, size - 1);
        out[size - 1] = '\0';
    } else {
        utf8Of(wide, length, out, size);
    }
}

void platformUtf8OfAnsi(const char* ansi, char* out, std::uint32_t size) {
    // No ANSI code page makes more than one unit of a byte, so the room
    // holds the bytes it is given; a longer text ends where the room does.
    constexpr int kRoom = 2400;
    WCHAR wide[kRoom];
    int bytes = 0;
    while (bytes < kRoom && ansi[bytes] != '\0') ++bytes;
    const int count = bytes == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, ansi, bytes, wide, kRoom);
    utf8Of(wide, static_cast<std::uint32_t>(count), out, size);
}

bool platformFileExists(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool platformReadable(const void* address, std::uint32_t length) {
    constexpr DWORD kReadable =
        PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    auto at = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t end = at + length;
    if (address == nullptr || end < at) return false;
    // One query a region of pages that share their state and protection.
    while (at < end) {
        MEMORY_BASIC_INFORMATION region;
        if (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) != sizeof region) return false;
        if (region.State != MEM_COMMIT || (region.Protect & PAGE_GUARD) != 0 || (region.Protect & kReadable) == 0)
            return false;
        const std::uintptr_t regionEnd = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (regionEnd <= at) return false;
        at = regionEnd;
    }
    return true;
}

bool platformCopyReadable(const void* address, void* out, std::uint32_t length) {
    if (!platformReadable(address, length)) return false;
    SIZE_T copied = 0;
    return ReadProcessMemory(GetCurrentProcess(), address, out, length, &copied) && copied == length;
}

HostAddr platformKernelFunction(const char* name) {
    HMODULE kernel = GetModuleHandleA("KERNEL32.dll");
    if (kernel == nullptr) return 0;
    return static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(GetProcAddress(kernel, name)));
}

namespace {

// The loader's own records, as it keeps them in 32-bit processes: the PEB's
// loader data and its list of modules in load order. Only the fields read
// here are laid out.
struct CountedWideText {
    USHORT length;  // bytes
    USHORT capacity;
    const WCHAR* text;
};
struct ListLinks {
    ListLinks* next;
    ListLinks* previous;
};
struct LoaderEntry {
    ListLinks inLoadOrder;
    ListLinks inMemoryOrder;
    ListLinks inInitializationOrder;
    void* imageBase;
    void* entryPoint;
    ULONG imageSize;
    CountedWideText fullName;
    CountedWideText baseName;
};
struct LoaderData {
    ULONG length;
    BOOLEAN initialized;
    void* ssHandle;
    ListLinks inLoadOrder;
};
static_assert(offsetof(LoaderEntry, imageBase) == 0x18);
static_assert(offsetof(LoaderEntry, fullName) == 0x24);
static_assert(offsetof(LoaderData, inLoadOrder) == 0x0C);

// The loader's records are the loader's memory: each is copied by a read
// that cannot fault (another thread may change the list or its pages).
template <class T>
bool copyOf(const void* at, T* out) {
    return platformCopyReadable(at, out, sizeof *out);
}

// The loader's data, and the address of its list's head in the loader's memory.
bool loaderData(LoaderData* data, const ListLinks** head) {
    const auto* peb = reinterpret_cast<const std::uint8_t*>(__readfsdword(0x30));
    const LoaderData* at = nullptr;
    if (peb == nullptr || !copyOf(peb + 0x0C, &at) || at == nullptr || !copyOf(at, data)) return false;
    *head = &at->inLoadOrder;
    return true;
}

// UTF-16 to UTF-8, as much as out holds; empty where the text cannot be read.
void utf8OfName(const CountedWideText& wide, char* out, std::uint32_t size) {
    WCHAR text[MAX_PATH * 2];
    std::uint32_t count = wide.length / 2u;
    if (count > sizeof text / sizeof *text) count = sizeof text / sizeof *text;
    utf8Of(text, platformCopyReadable(wide.text, text, count * 2u) ? count : 0, out, size);
}

}  // namespace

void platformForEachModule(bool (*visit)(const LoadedModule& module, void* context), void* context) {
    LoaderData data;
    const ListLinks* head = nullptr;
    if (!loaderData(&data, &head)) return;
    // A bound on the walk, should the list ever be broken.
    int left = 4096;
    for (const ListLinks* link = data.inLoadOrder.next; link != head && link != nullptr && left-- > 0;) {
        LoaderEntry entry;
        if (!copyOf(link, &entry)) return;
        char name[MAX_PATH * 3], path[MAX_PATH * 6];
        utf8OfName(entry.baseName, name, sizeof name);
        utf8OfName(entry.fullName, path, sizeof path);
        const LoadedModule module{static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(entry.imageBase)),
                                  static_cast<const std::uint8_t*>(entry.imageBase), entry.imageSize, name, path};
        if (!visit(module, context)) return;
        link = entry.inLoadOrder.next;
    }
}

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;
// The log's length as its writes have claimed it. Each write takes its place
// by one interlocked add and writes there: two threads' writes (a crash block
// amid a reload's lines, two crash blocks) never overlap, however long one of
// them is held up, and neither waits for the other. The system's own "at the
// end" does not keep them apart (Wine's does not).
volatile LONG logLength = 0;

// Writes bytes at the offset, the rest again after a short write (a few
// times at most); how many of them reached the file.
DWORD writeAt(DWORD at, const char* bytes, DWORD length) {
    DWORD done = 0;
    for (int tries = 0; done < length && tries < 4; ++tries) {
        OVERLAPPED place{};
        place.Offset = at + done;
        DWORD written = 0;
        const BOOL ok = WriteFile(logFile, bytes + done, length - done, &written, &place);
        done += written < length - done ? written : length - done;
        if (!ok || written == 0) break;
    }
    return done;
}

// A place of the log whose write failed where later writes had claimed
// theirs: filled with a line of its own at the next write, where the first
// try could not (a full disk). One is kept; 0: none.
volatile LONG holeFrom = 0, holeEnd = 0;
volatile LONG holeHeld = 0;  // 1 while a thread records or fills it

constexpr char kSpaces[] = "                                                                ";

// Fills [from, end) with spaces ended by a line end, from where the line's
// text was written; false where a write failed.
bool fillWithSpaces(DWORD from, DWORD end) {
    while (from + 2 < end) {
        const DWORD length = end - 2 - from < sizeof kSpaces - 1 ? end - 2 - from : sizeof kSpaces - 1;
        if (writeAt(from, kSpaces, length) != length) return false;
        from += length;
    }
    return end - from == 0 || writeAt(from, "\r\n" + (2 - (end - from)), end - from) == end - from;
}

// Fills the place [at, at + length) of a failed write of written bytes
// with one line that says so, as far as the file takes it: so that no
// broken line of that write, nor a run of zero bytes, is left for the next
// line to follow.
// Out of line: its text takes no room of the stack of every write (the
// crash handlers' writes run on what a fault left of it).
__attribute__((noinline)) void fillWithLine(DWORD at, DWORD length, DWORD written, DWORD error) {
    if (length == 0) return;
    char bytes[80];
    CrashText text{bytes, sizeof bytes, 0};
    text.text("log: a write of ").decimal(written).text(" bytes failed here (Windows error ").decimal(error).text(")");
    const DWORD head = length < 2 ? 0 : (text.length < length - 2 ? text.length : length - 2);
    if (writeAt(at, bytes, head) == head && fillWithSpaces(at + head, at + length)) return;
    if (InterlockedCompareExchange(&holeHeld, 1, 0) != 0) return;
    InterlockedExchange(&holeFrom, static_cast<LONG>(at + head));
    InterlockedExchange(&holeEnd, static_cast<LONG>(at + length));
    InterlockedExchange(&holeHeld, 0);
}

void fillHoleLeft() {
    if (holeEnd == 0 || InterlockedCompareExchange(&holeHeld, 1, 0) != 0) return;
    if (holeEnd != 0 && fillWithSpaces(static_cast<DWORD>(holeFrom), static_cast<DWORD>(holeEnd))) {
        InterlockedExchange(&holeEnd, 0);
    }
    InterlockedExchange(&holeHeld, 0);
}

bool writeInPlace(const char* bytes, std::uint32_t length) {
    fillHoleLeft();
    const auto at = static_cast<DWORD>(InterlockedExchangeAdd(&logLength, static_cast<LONG>(length)));
    DWORD landed = writeAt(at, bytes, length);
    if (landed == length) return true;
    // A failed or short write. What reached the file, whatever the count
    // said: no later write's bytes lie past this one's yet where its place
    // can be given back.
    const DWORD error = GetLastError();
    DWORD high = 0;
    const DWORD size = GetFileSize(logFile, &high);
    if (size != INVALID_FILE_SIZE && high == 0 && size > at + landed) landed = size - at < length ? size - at : length;
    // The place not reached is given back where no later write has claimed
    // its own after it; what did reach the file becomes a line of its own.
    const bool givenBack = InterlockedCompareExchange(&logLength, static_cast<LONG>(at + landed),
                                                      static_cast<LONG>(at + length)) == static_cast<LONG>(at + length);
    fillWithLine(at, givenBack ? landed : length, length, error);
    return false;
}

}  // namespace

bool platformLogCreate(const char* name, bool keepOpen, std::uint32_t* error) {
    logFile = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | (keepOpen ? FILE_SHARE_DELETE : 0), nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    *error = logFile == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (logFile == INVALID_HANDLE_VALUE) return false;
    InterlockedExchange(&logLength, 0);
    return true;
}

bool platformLogAppend(const char* bytes, std::uint32_t length) {
    if (logFile == INVALID_HANDLE_VALUE) return false;
    return writeInPlace(bytes, length);
}

// Every write claims a place of its own and takes no lock, so the crash
// report's writes are the same as any other.
bool platformLogAppendAtEnd(const char* bytes, std::uint32_t length) { return platformLogAppend(bytes, length); }

void platformLogClose() {
    if (logFile == INVALID_HANDLE_VALUE) return;
    CloseHandle(logFile);
    logFile = INVALID_HANDLE_VALUE;
}

namespace {
DWORD threadSlot = TLS_OUT_OF_INDEXES;
}  // namespace

bool platformThreadSlotCreate() {
    if (threadSlot == TLS_OUT_OF_INDEXES) threadSlot = TlsAlloc();
    return threadSlot != TLS_OUT_OF_INDEXES;
}

void* platformThreadSlot() { return TlsGetValue(threadSlot); }

void platformSetThreadSlot(void* value) { TlsSetValue(threadSlot, value); }

void* platformAllocateZeroed(std::uint32_t bytes) {
    return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}
