#include "system/console_text.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "system/utf8_paths.h"

namespace {

HANDLE originalOutput = nullptr, originalError = nullptr;
HANDLE relayThread = nullptr;
HANDLE drained = nullptr;  // set as the relay reaches a NUL: all before it is on the console
bool outputLed = false, errorLed = false;

struct Relay {
    HANDLE from;     // the pipe's reading end
    HANDLE console;  // where its text goes
};
Relay relay{};

// The length of the bytes that end on a whole UTF-8 sequence; a sequence
// cut by the end waits for its rest. Bytes that are not UTF-8 are whole (the
// conversion shows each as U+FFFD).
std::size_t wholeSequences(const std::string& bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

void writeWide(const std::string& utf8) {
    const std::wstring wide = wideOf(utf8);
    DWORD written = 0;
    if (!wide.empty()) WriteConsoleW(relay.console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

DWORD WINAPI relayText(void*) {
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(relay.from, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        // No text of the tool holds a NUL: waitForConsoleText writes one.
        for (std::size_t marker; (marker = pending.find('\0')) != std::string::npos;) {
            writeWide(pending.substr(0, marker));
            pending.erase(0, marker + 1);
            SetEvent(drained);
        }
        const std::size_t whole = wholeSequences(pending);
        writeWide(pending.substr(0, whole));
        pending.erase(0, whole);
    }
    writeWide(pending);
    return 0;
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Puts a copy of the handle in place of the stream's descriptor and of the
// process's standard handle, unbuffered, as the console was.
bool leadTo(FILE* stream, int descriptor, DWORD which, HANDLE handle) {
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return false;
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(own), _O_BINARY | _O_WRONLY);
    if (opened < 0) return CloseHandle(own), false;
    std::fflush(stream);
    // A descriptor closed before is the lowest free, and may be the new one.
    if (opened != descriptor) {
        const bool ok = _dup2(opened, descriptor) == 0;
        _close(opened);
        if (!ok) return false;
    }
    SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return true;
}

}  // namespace

void writeConsoleAsWideText() {
    if (relayThread != nullptr) return;
    // Copies of the console's handles: the descriptors' own are closed as
    // the pipe takes their place.
    const auto copyOf = [](DWORD which) {
        HANDLE copy = nullptr;
        const HANDLE handle = GetStdHandle(which);
        return isConsole(handle) && DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0,
                                                    TRUE, DUPLICATE_SAME_ACCESS)
                   ? copy
                   : handle;
    };
    originalOutput = copyOf(STD_OUTPUT_HANDLE);
    originalError = copyOf(STD_ERROR_HANDLE);
    const bool output = isConsole(originalOutput), error = isConsole(originalError);
    if (!output && !error) return;
    HANDLE reading = nullptr, writing = nullptr;
    if (!CreatePipe(&reading, &writing, nullptr, 0)) return;
    relay = Relay{reading, output ? originalOutput : originalError};
    // One pipe for both streams on the console keeps their lines in order.
    outputLed = output && leadTo(stdout, 1, STD_OUTPUT_HANDLE, writing);
    errorLed = error && leadTo(stderr, 2, STD_ERROR_HANDLE, writing);
    CloseHandle(writing);
    drained = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    relayThread = CreateThread(nullptr, 0, relayText, nullptr, 0, nullptr);
    std::atexit(finishConsoleText);
}

void waitForConsoleText() {
    if (relayThread == nullptr) return;
    std::fflush(stdout);
    std::fflush(stderr);
    if (_write(outputLed ? 1 : 2, "", 1) == 1) WaitForSingleObject(drained, 10000);
}

void finishConsoleText() {
    if (relayThread == nullptr) return;
    std::fflush(stdout);
    std::fflush(stderr);
    // The pipe ends when no descriptor holds its writing end any more; the
    // streams write to the console itself again.
    if (outputLed) _close(1);
    if (errorLed) _close(2);
    WaitForSingleObject(relayThread, 10000);
    CloseHandle(relayThread);
    CloseHandle(relay.from);
    relayThread = nullptr;
    if (outputLed) leadTo(stdout, 1, STD_OUTPUT_HANDLE, originalOutput);
    if (errorLed) leadTo(stderr, 2, STD_ERROR_HANDLE, originalError);
    outputLed = errorLed = false;
}

void* originalStandardHandle(unsigned long which) {
    if (relayThread != nullptr && which == STD_OUTPUT_HANDLE) return originalOutput;
    if (relayThread != nullptr && which == STD_ERROR_HANDLE) return originalError;
    return GetStdHandle(which);
}

#else

void writeConsoleAsWideText() {}
void waitForConsoleText() {}
void finishConsoleText() {}
void* originalStandardHandle(unsigned long) { return nullptr; }

#endif
