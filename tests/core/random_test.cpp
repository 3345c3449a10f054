// The module's generator: the runtime library's sequence, shared by every thread.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "core/random.h"

namespace {

TEST(Random, GivesTheRuntimeLibrarySequence) {
    seedRandom(1);
    for (std::int32_t expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358}) EXPECT_EQ(drawRandom(), expected);
}

#if defined(_WIN32)
// msvcrt's own rand on this thread, from the same seeds.
TEST(Random, MatchesMsvcrtRandFromAnySeed) {
    for (unsigned seed : {0u, 1u, 12345u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        std::srand(seed);
        seedRandom(seed);
        for (int i = 0; i < 1000; ++i) ASSERT_EQ(drawRandom(), std::rand()) << "seed " << seed << " draw " << i;
    }
}
#endif

TEST(Random, OneSequenceForAllThreads) {
    seedRandom(1);
    std::int32_t first = -1;
    std::thread([&] { first = drawRandom(); }).join();
    EXPECT_EQ(first, 41);
    EXPECT_EQ(drawRandom(), 18467);  // the other thread's draw advanced the same generator
}

}  // namespace
