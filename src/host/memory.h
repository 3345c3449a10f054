// Reads and writes of the host's 32-bit address space.
//
// In the DLL a host address is a plain pointer into the process. A module
// library built with TAMRIX_FAKE_HOST (the native build, and the companion
// tool in both builds) reaches a fake host address space instead, which tests
// and tools lay out (standin/fake_host.h). Fields are copied with memcpy because
// several host record fields are unaligned.
#pragma once

#include <cstdint>
#include <cstring>

using HostAddr = std::uint32_t;

#if !defined(TAMRIX_FAKE_HOST)

template <class T>
inline T hostRead(HostAddr addr) {
    T value;
    std::memcpy(&value, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(addr)), sizeof value);
    return value;
}

template <class T>
inline void hostWrite(HostAddr addr, T value) {
    std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(addr)), &value, sizeof value);
}

#else

#include "standin/fake_host.h"

template <class T>
inline T hostRead(HostAddr addr) {
    T value{};
    if (const std::uint8_t* p = fakeHostBytes(addr, sizeof value)) std::memcpy(&value, p, sizeof value);
    return value;
}

template <class T>
inline void hostWrite(HostAddr addr, T value) {
    if (std::uint8_t* p = fakeHostBytes(addr, sizeof value)) std::memcpy(p, &value, sizeof value);
}

#endif
