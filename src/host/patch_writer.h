// The one way the module writes into host code and data: WriteProcessMemory
// on its own process, then the flush the patch group asks for. Results are
// ignored, so a failing write leaves out that patch alone. Nothing is written
// while the main module is not the host image the patches fit.
#pragma once

#include <cstdint>

#include "host/memory.h"

// Write, then flush exactly the bytes written.
void writeHostBytes(HostAddr addr, const void* bytes, std::uint32_t length);

// Write without a flush (data such as import slots).
void writeHostBytesUnflushed(HostAddr addr, const void* bytes, std::uint32_t length);

// Write, then flush another range.
void writeHostBytesFlushing(HostAddr addr, const void* bytes, std::uint32_t length, HostAddr flushAddr,
                            std::uint32_t flushLength);

// The host address of a module function or variable as loaded.
template <class T>
inline HostAddr moduleAddress(T* item) {
    return static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(item));
}
