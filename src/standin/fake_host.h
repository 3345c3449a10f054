// The fake host address space of the native build: one zero-filled block of
// bytes standing for the host image and the free space after it, where tests
// lay out records. An access outside it is reported to the fault handler
// (tests turn it into a failure) and reads as zero.
#pragma once

#include <cstdint>

using HostAddr = std::uint32_t;

constexpr HostAddr kFakeHostBase = 0x400000;
constexpr HostAddr kFakeHostEnd = 0xA00000;  // one past the last byte

// Pointer to len bytes at addr, or null (after reporting a fault) when any
// of them lies outside the fake space.
std::uint8_t* fakeHostBytes(HostAddr addr, std::uint32_t len);

// Clears the whole fake space to zero.
void resetFakeHost();

using FakeHostFaultHandler = void (*)(HostAddr addr, std::uint32_t len);
// The handler called for each access outside the space; the default aborts.
void setFakeHostFaultHandler(FakeHostFaultHandler handler);
