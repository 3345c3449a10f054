#include "dated/walk_stop.h"

#include <atomic>

#include "dated/routing_rule.h"
#include "platform/folders.h"

namespace {

// (date number + 1) << 11 | stop; 0 when nothing is remembered. A date
// string of six characters is six digits, so its number is below 10^6, and
// a stop is at most 1024: the pair fits 32 bits, read and written at once.
constexpr std::uint32_t kStopBits = 11;
std::atomic<std::uint32_t> remembered{0};

}  // namespace

std::uint32_t rememberedWalkStop(const char* dateString) {
    std::uint32_t number = 0;
    for (int i = 0; i < 6; ++i) number = number * 10 + static_cast<std::uint32_t>(dateString[i] - '0');
    if (!platformIndexApplies()) return walkStop(dateString);
    const std::uint32_t key = (number + 1) << kStopBits;
    const std::uint32_t held = remembered.load(std::memory_order_relaxed);
    if ((held & ~((1u << kStopBits) - 1)) == key) return held & ((1u << kStopBits) - 1);
    const std::uint32_t stop = walkStop(dateString);
    remembered.store(key | stop, std::memory_order_relaxed);
    return stop;
}

void forgetWalkStop() { remembered.store(0, std::memory_order_relaxed); }
