// Sets the module's generator so that its next draws are chosen values.
// The generator is state = state * 214013 + 2531011 (mod 2^32), each draw
// bits 16..30 of the new state; the multiplier is odd, so a state's
// predecessor is unique.
#pragma once

#include <cstdint>

#include "core/random.h"

namespace random_draws {

constexpr std::uint32_t kMultiplier = 214013u;
constexpr std::uint32_t kIncrement = 2531011u;

// The multiplier's inverse mod 2^32, by Newton's iteration.
constexpr std::uint32_t inverseMultiplier() {
    std::uint32_t inverse = kMultiplier;
    for (int i = 0; i < 5; ++i) inverse *= 2u - kMultiplier * inverse;
    return inverse;
}
static_assert(kMultiplier * inverseMultiplier() == 1u);

constexpr std::uint32_t stateBefore(std::uint32_t state) { return (state - kIncrement) * inverseMultiplier(); }

}  // namespace random_draws

// The next draw will be value (0..32767).
inline void setNextDraw(std::int32_t value) {
    randomState = random_draws::stateBefore(static_cast<std::uint32_t>(value) << 16);
}

// The next two draws will be first and second; false when no state gives
// that pair (about one pair in 50 has none).
inline bool setNextDraws(std::int32_t first, std::int32_t second) {
    for (std::uint32_t free = 0; free < 0x20000u; ++free) {
        const std::uint32_t state = (free >> 16) << 31 | static_cast<std::uint32_t>(first) << 16 | (free & 0xFFFFu);
        const std::uint32_t next = state * random_draws::kMultiplier + random_draws::kIncrement;
        if (static_cast<std::int32_t>((next >> 16) & 0x7FFF) == second) {
            randomState = random_draws::stateBefore(state);
            return true;
        }
    }
    return false;
}
