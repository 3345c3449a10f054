/*
 * Sends each write through the hostImageMatches gate and then writeNoted, which records the
 * outcome as a start-up note, since callers get no result back.
 */
#include "host/patch_writer.h"

#include "core/startup_notes.h"
#include "core/state.h"
#include "platform/platform.h"
#include "platform/files.h"
#include "platform/report.h"

namespace {

void writeNoted(HostAddr addr, const void* bytes, std::uint32_t length) {
    const bool written = platformWriteMemory(hostProcess, addr, bytes, length);
    // The error is fetched right after the write, before another system call can replace it; a
    // success notes 0.
    noteHostWrite(addr, length, written, written ? 0 : platformLastError());
}

}  // namespace

void writeHostBytesUnflushed(HostAddr addr, const void* bytes, std::uint32_t length) {
    if (!hostImageMatches) return;
    writeNoted(addr, bytes, length);
}

void writeHostBytesFlushing(HostAddr addr, const void* bytes, std::uint32_t length, HostAddr flushAddr,
                            std::uint32_t flushLength) {
    if (!hostImageMatches) return;
    writeNoted(addr, bytes, length);
    // Runs even after a failed write; the two outcomes are noted separately.
    const bool flushed = platformFlushCode(hostProcess, flushAddr, flushLength);
    noteHostFlush(flushAddr, flushed, flushed ? 0 : platformLastError());
}

void writeHostBytes(HostAddr addr, const void* bytes, std::uint32_t length) {
    writeHostBytesFlushing(addr, bytes, length, addr, length);
}
