/*
 * Turns 32-bit host addresses into pointers into one static array, and hands any range that leaves
 * it to a replaceable fault handler.
 */
#include "standin/fake_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::uint8_t fakeSpace[kFakeHostEnd - kFakeHostBase];

void abortOnFault(HostAddr addr, std::uint32_t len) {
    std::fprintf(stderr, "fake host: access of %u bytes at 0x%08X outside the host space\n", len, addr);
    std::abort();
}

FakeHostFaultHandler faultHandler = abortOnFault;

}  // namespace

std::uint8_t* fakeHostBytes(HostAddr addr, std::uint32_t len) {
    // Comparing len with the room left cannot wrap, as addr + len could: at 0x9FFFFF one byte is
    // left, so a len of 2 faults.
    if (addr < kFakeHostBase || addr >= kFakeHostEnd || len > kFakeHostEnd - addr) {
        faultHandler(addr, len);
        return nullptr;
    }
    return fakeSpace + (addr - kFakeHostBase);
}

void resetFakeHost() { std::memset(fakeSpace, 0, sizeof fakeSpace); }

void setFakeHostFaultHandler(FakeHostFaultHandler handler) { faultHandler = handler ? handler : abortOnFault; }
