/*
 * Gives a test a known start: resetHostSpace clears real memory under Windows and the fake host
 * elsewhere, then both restore the module's load state.
 */
#include "support/host_space.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/state.h"

#if defined(_WIN32)
void resetHostSpace() {
    // Clears 0xA00000 - 0x401000 = 0x5FF000 bytes at their real addresses, so that range must be
    // mapped and writable.
    std::memset(reinterpret_cast<void*>(std::uintptr_t{0x401000}), 0, kHostSpaceEnd - 0x401000);
    restoreLoadState();
}
#else
#include "standin/fake_host.h"
#include "standin/recorder.h"

namespace {
void failOnFault(HostAddr addr, std::uint32_t len) {
    // Not fatal: the test is marked failed but runs on.
    ADD_FAILURE() << "access of " << len << " bytes at 0x" << std::hex << addr << " outside the host space";
}
}  // namespace

void resetHostSpace() {
    setFakeHostFaultHandler(failOnFault);
    resetFakeHost();
    clearPlatformEvents();
    setStandinMainImage(fittingMainImage());
    restoreLoadState();
}
#endif

void writeSettingsFile(const char* text) {
    // Removed first, so null or empty text leaves no file from an earlier test.
    std::remove("Tamrix.ini");
    if (text == nullptr || *text == '\0') return;
    std::FILE* file = std::fopen("Tamrix.ini", "wb");
    // A failed open returns from this function only; the calling test goes on.
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
}
