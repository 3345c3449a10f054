// The module's one random generator: the runtime library's linear
// congruential algorithm, kept process-wide (msvcrt keeps rand's state per
// thread, and the hooks run on host threads other than the loader's).
#pragma once

#include <cstdint>

extern std::uint32_t randomState;

inline void seedRandom(std::uint32_t seed) { randomState = seed; }

// A draw uniform in 0..32767.
inline std::int32_t drawRandom() {
    randomState = randomState * 214013u + 2531011u;
    return static_cast<std::int32_t>((randomState >> 16) & 0x7FFF);
}
