#include "host/patch_writer.h"

#include "core/state.h"
#include "platform/platform.h"

void writeHostBytesUnflushed(HostAddr addr, const void* bytes, std::uint32_t length) {
    if (!hostImageMatches) return;
    platformWriteMemory(hostProcess, addr, bytes, length);
}

void writeHostBytesFlushing(HostAddr addr, const void* bytes, std::uint32_t length, HostAddr flushAddr,
                            std::uint32_t flushLength) {
    if (!hostImageMatches) return;
    platformWriteMemory(hostProcess, addr, bytes, length);
    platformFlushCode(hostProcess, flushAddr, flushLength);
}

void writeHostBytes(HostAddr addr, const void* bytes, std::uint32_t length) {
    writeHostBytesFlushing(addr, bytes, length, addr, length);
}
