// Jam clearing: host time in windows of 2000 ms, one roll per window; a
// successful roll answers yes to the call that rolled and once more to the
// next call in the same window.
#include <cstdint>

#include "core/exports.h"
#include "core/random.h"
#include "core/state.h"
#include "host/records.h"
#include "platform/hook_slot.h"

namespace {
constexpr std::int32_t kUnjamWindowMs = 2000;
constexpr std::int32_t kUnjamOdds = 10;  // one draw in ten clears the jam
}  // namespace

std::int32_t TAMRIX_STDCALL shouldUnjam(std::int32_t flag, float) {
    noteHookEntered(Hook::Unjam);
    if (flag == 0) return 0;
    const std::int32_t now = hostClockMs();
    // A signed 32-bit difference, wrapping as the host's clock does.
    const auto elapsed =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(lastUnjamCheckMs));
    if (elapsed >= kUnjamWindowMs || elapsed < 0) {
        unjamPending = 0;
        lastUnjamCheckMs = now;
        if (drawRandom() % kUnjamOdds != 0) return 0;
        unjamPending = 1;
        return 1;
    }
    if (unjamPending == 0) return 0;
    unjamPending = 0;
    return 1;
}
