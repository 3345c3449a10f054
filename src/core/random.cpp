/*
 * Holds the generator's single state, which is 1 until seeded.
 */
#include "core/random.h"

constinit std::uint32_t randomState = 1;
