#include "system/later_windows.h"

unsigned long long ticksCarriedOn(unsigned long now, unsigned long long last) {
    const unsigned long long wraps = last & ~0xFFFFFFFFull;
    const unsigned long long carried = wraps | (now & 0xFFFFFFFFul);
    return carried < last ? carried + 0x100000000ull : carried;
}

#if defined(_WIN32)
#include <atomic>
#include <cstdlib>
#include <cstring>

bool olderWindowsForced() {
    const char* value = std::getenv("TAMRIX_TEST_OLDER_WINDOWS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

void* laterKernelFunction(const char* name) {
    if (olderWindowsForced()) return nullptr;
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel == nullptr ? nullptr : reinterpret_cast<void*>(GetProcAddress(kernel, name));
}

namespace {

std::wstring invariantUpperCase(const std::wstring& text) {
    std::wstring upper(text.size(), L'\0');
    if (text.empty()) return upper;
    const int length = static_cast<int>(text.size());
    if (LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.data(), length, upper.data(), length) != length)
        return text;
    return upper;
}

}  // namespace

bool sameInInvariantUpperCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && invariantUpperCase(a) == invariantUpperCase(b);
}

bool windowsIsVistaOrLater() { return laterKernelFunction("GetTickCount64") != nullptr; }

unsigned long long olderTickCount64() {
    static std::atomic<unsigned long long> last{0};
    unsigned long long seen = last.load();
    for (;;) {
        const unsigned long long now = ticksCarriedOn(GetTickCount(), seen);
        // Another thread may have carried it on meanwhile: never back.
        if (now <= seen) return seen;
        if (last.compare_exchange_weak(seen, now)) return now;
    }
}

// Found at the first call (a plain atomic, no guarded static: the guard's
// own waits call this).
unsigned long long WINAPI tickCount64() {
    using TickCount64 = ULONGLONG(WINAPI*)();
    static char notFoundYet;
    static std::atomic<void*> later{&notFoundYet};
    void* found = later.load();
    if (found == &notFoundYet) later.store(found = laterKernelFunction("GetTickCount64"));
    return found != nullptr ? reinterpret_cast<TickCount64>(found)() : olderTickCount64();
}

bool sameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    using CompareOrdinal = int(WINAPI*)(LPCWSTR, int, LPCWSTR, int, BOOL);
    static const auto compare = reinterpret_cast<CompareOrdinal>(laterKernelFunction("CompareStringOrdinal"));
    if (compare != nullptr)
        return compare(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
               CSTR_EQUAL;
    return sameInInvariantUpperCase(a, b);
}
#endif
