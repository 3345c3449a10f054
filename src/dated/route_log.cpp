#include "dated/route_log.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/exports.h"
#include "core/log_text.h"
#include "dated/calendar.h"
#include "dated/error_names.h"
#include "dated/routed_calls.h"
#include "dated/routing_rule.h"
#include "host/patch_writer.h"
#include "host/addresses.h"
#include "platform/files.h"
#include "platform/report.h"

namespace {

// The lines logged, by a 64-bit hash of their text (0 marks a free place),
// open addressing. Every line takes at least some 40 bytes, so at most some
// 26,000 fit the cap, and the table stays under half full.
constexpr std::uint32_t kSeenPlaces = 1u << 16;
std::atomic<std::uint64_t>* seen = nullptr;
std::atomic<std::uint32_t> bytesLogged{0};
std::atomic<bool> capped{false};

constexpr char kCapLine[] = "route: requests after 1 MiB are not logged\r\n";
constexpr std::uint32_t kCapLineLength = sizeof kCapLine - 1;

std::uint64_t hashOf(const char* text, std::uint32_t length) {
    std::uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
    for (std::uint32_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * 0x100000001B3ull;
    return hash == 0 ? 1 : hash;
}

// True for the first thread to bring this line.
bool firstOfItsKind(const char* text, std::uint32_t length) {
    const std::uint64_t hash = hashOf(text, length);
    for (std::uint32_t probe = 0, at = static_cast<std::uint32_t>(hash) & (kSeenPlaces - 1); probe < kSeenPlaces;
         ++probe, at = (at + 1) & (kSeenPlaces - 1)) {
        std::uint64_t held = seen[at].load(std::memory_order_relaxed);
        if (held == hash) return false;
        if (held == 0) {
            if (seen[at].compare_exchange_strong(held, hash)) return true;
            if (held == hash) return false;
        }
    }
    return false;
}

// Writes a line whole, or once past the cap the last line.
void writeLine(const char* text, std::uint32_t length) {
    const std::uint32_t before = bytesLogged.fetch_add(length);
    if (before + length <= kRouteLogCap - kCapLineLength) {
        platformLogAppend(text, length);
    } else if (!capped.exchange(true)) {
        platformLogAppend(kCapLine, kCapLineLength);
    }
}

// A path of the host's, in the ANSI code page, as UTF-8 into out from at.
std::uint32_t appendHostPath(char* out, std::uint32_t at, std::uint32_t size, const char* path) {
    char text[3 * kRoutedPathSize];
    platformUtf8OfAnsi(path, text, sizeof text);
    return appendLogText(out, at, size, text);
}

}  // namespace

bool beginRouteLog(std::uint32_t bytesWritten) {
    if (seen == nullptr) seen = static_cast<std::atomic<std::uint64_t>*>(platformAllocateZeroed(kSeenPlaces * 8));
    else
        for (std::uint32_t i = 0; i < kSeenPlaces; ++i) seen[i].store(0);
    bytesLogged.store(bytesWritten);
    capped.store(bytesWritten >= kRouteLogCap - kCapLineLength);
    return seen != nullptr;
}

void logRoute(RouteKind kind, const char* request, const char* copy, bool failed, std::uint32_t error) {
    if (seen == nullptr || request == nullptr || capped.load(std::memory_order_relaxed)) return;
    std::int32_t month = 0, day = 0, year = 0;
    currentCampaignDate(&month, &day, &year);
    constexpr std::uint32_t kLineSize = 2 * kRoutedPathSize + 64;
    char line[kLineSize];
    int head = std::snprintf(line, kLineSize - 2, "route: %04d-%02d-%02d %s ", static_cast<int>(year),
                             static_cast<int>(month), static_cast<int>(day), kind == RouteKind::Open ? "open" : "search");
    std::uint32_t length = head < 0 ? 0 : static_cast<std::uint32_t>(head);
    length = appendHostPath(line, length, kLineSize - 2, request);
    length = appendLogText(line, length, kLineSize - 2, " -> ");
    if (failed) {
        char text[48];
        describeSystemError(error, text, sizeof text);
        length = appendLogText(line, length, kLineSize - 2, text);
    } else if (copy != nullptr) {
        length = appendHostPath(line, length, kLineSize - 2, copy);
    } else {
        length = appendLogText(line, length, kLineSize - 2, "its own file");
    }
    line[length++] = '\r';
    line[length++] = '\n';
    if (firstOfItsKind(line, length)) writeLine(line, length);
}

namespace {

HostAddr findFirstFileOnward = 0;
HostAddr createFileOnward = 0;

// The routed call under way on this thread: its request, and the path that
// the last of its calls on went to. A plug-in behind the slot that calls
// through the slot again nests one in another.
struct RouteCall {
    const char* request;
    void* outer;
    bool reachedCopy;
    char copy[kRoutedPathSize];
};

void noteCallOn(const char* path) {
    auto* call = static_cast<RouteCall*>(platformThreadSlot());
    if (call == nullptr) return;
    call->reachedCopy = path != call->request && path != nullptr;
    if (!call->reachedCopy) return;
    std::uint32_t length = 0;
    for (; length < kRoutedPathSize - 1 && path[length] != '\0'; ++length) call->copy[length] = path[length];
    call->copy[length] = '\0';
}

WinHandle TAMRIX_STDCALL observedCreateFileA(const char* fileName, WinDword desiredAccess, WinDword shareMode,
                                             void* securityAttributes, WinDword creationDisposition,
                                             WinDword flagsAndAttributes, WinHandle templateFile) {
    noteCallOn(fileName);
    return platformCreateFile(createFileOnward, fileName, desiredAccess, shareMode, securityAttributes,
                              creationDisposition, flagsAndAttributes, templateFile);
}

WinHandle TAMRIX_STDCALL observedFindFirstFileA(const char* fileName, void* findData) {
    noteCallOn(fileName);
    return platformFindFirstFile(findFirstFileOnward, fileName, findData);
}

void beginRouteCall(RouteCall& call, const char* request) {
    call.request = request;
    call.outer = platformThreadSlot();
    call.reachedCopy = false;
    platformSetThreadSlot(&call);
}

// Logs the call that ran since beginRouteCall, keeping the thread's last
// error as the routed call left it for the host.
WinHandle loggedResult(RouteKind kind, const RouteCall& call, WinHandle result) {
    const std::uint32_t error = platformLastError();
    platformSetThreadSlot(call.outer);
    const bool failed = result == invalidHandle();
    logRoute(kind, call.request, call.reachedCopy ? call.copy : nullptr, failed, error);
    platformSetLastError(error);
    return result;
}

WinHandle TAMRIX_STDCALL loggedCreateFileA(const char* fileName, WinDword desiredAccess, WinDword shareMode,
                                           void* securityAttributes, WinDword creationDisposition,
                                           WinDword flagsAndAttributes, WinHandle templateFile) {
    RouteCall call;  // its copy is written before it is read
    beginRouteCall(call, fileName);
    const WinHandle result = RoutedCreateFileA(fileName, desiredAccess, shareMode, securityAttributes,
                                               creationDisposition, flagsAndAttributes, templateFile);
    return loggedResult(RouteKind::Open, call, result);
}

WinHandle TAMRIX_STDCALL loggedFindFirstFileA(const char* fileName, void* findData) {
    RouteCall call;  // its copy is written before it is read
    beginRouteCall(call, fileName);
    return loggedResult(RouteKind::Search, call, RoutedFindFirstFileA(fileName, findData));
}

// The module's own functions stand for its own import, as in chainRoutedCalls.
HostAddr onwardOf(HostAddr held) {
    const HostAddr own[] = {moduleAddress(&RoutedFindFirstFileA), moduleAddress(&RoutedCreateFileA),
                            moduleAddress(&loggedFindFirstFileA), moduleAddress(&loggedCreateFileA)};
    for (HostAddr address : own)
        if (held == address) return 0;
    return held;
}

}  // namespace

HostAddr routedInPlaceOfLogged(HostAddr held) {
    if (held == moduleAddress(&loggedFindFirstFileA)) return moduleAddress(&RoutedFindFirstFileA);
    if (held == moduleAddress(&loggedCreateFileA)) return moduleAddress(&RoutedCreateFileA);
    return held;
}

void routeThroughLog(HostAddr findFirstFileHeld, HostAddr createFileHeld) {
    if (!platformThreadSlotCreate()) return;
    findFirstFileOnward = onwardOf(findFirstFileHeld);
    createFileOnward = onwardOf(createFileHeld);
    chainRoutedCalls(moduleAddress(&observedFindFirstFileA), moduleAddress(&observedCreateFileA));
    const HostAddr wrappers[] = {moduleAddress(&loggedFindFirstFileA), moduleAddress(&loggedCreateFileA)};
    writeHostBytesUnflushed(kHostFindFirstFileSlot, &wrappers[0], sizeof wrappers[0]);
    writeHostBytesUnflushed(kHostCreateFileSlot, &wrappers[1], sizeof wrappers[1]);
}
