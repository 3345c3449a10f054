// Jam clearing through sequences of calls with chosen draws: the windows of
// 2000 ms, one draw per window, the second yes of a success, the flag that
// changes nothing, and clocks that go back or wrap.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/exports.h"
#include "core/random.h"
#include "core/state.h"
#include "support/player_aircraft.h"
#include "support/random_draws.h"

namespace {

constexpr std::int32_t kNoDraw = -1;

struct Call {
    std::int32_t clockMs;
    std::int32_t flag;
    std::int32_t draw;  // the draw this call must make, or kNoDraw for none
    std::int32_t answer;
};

struct UnjamCase {
    const char* name;
    std::vector<Call> calls;
};

const UnjamCase kCases[] = {
    {"FirstWindowCountsFromZero",
     {{0, 1, kNoDraw, 0}, {1999, 1, kNoDraw, 0}, {2000, 1, 10, 1}, {2001, 1, kNoDraw, 1}, {2002, 1, kNoDraw, 0},
      {3999, 1, kNoDraw, 0}, {4000, 1, 3, 0}, {4500, 1, kNoDraw, 0}, {6000, 1, 32760, 1}}},
    {"OneDrawInTenClears",
     {{2000, 1, 32767, 0}, {4000, 1, 1, 0}, {6000, 1, 9, 0}, {8000, 1, 0, 1}, {10000, 1, 20, 1}}},
    {"ZeroFlagChangesNothing",
     {{2000, 0, kNoDraw, 0}, {2000, 1, 0, 1}, {2100, 0, kNoDraw, 0}, {2200, 1, kNoDraw, 1}, {2300, 1, kNoDraw, 0},
      {5000, 0, kNoDraw, 0}, {5001, 7, 5, 0}}},
    {"UncollectedSuccessIsDropped", {{2000, 1, 20, 1}, {4000, 1, 7, 0}, {4100, 1, kNoDraw, 0}}},
    {"PendingSuccessAnsweredOnce", {{2000, -1, 30, 1}, {2500, 1, kNoDraw, 1}, {2600, 1, kNoDraw, 0},
                                    {3999, 1, kNoDraw, 0}}},
    {"ClockGoneBackOpensAWindow",
     {{5000, 1, 1, 0}, {4999, 1, 30, 1}, {5000, 1, kNoDraw, 1}, {-100, 1, 2, 0}, {-50, 1, kNoDraw, 0}}},
    // Differences wrap in 32 bits, as the host's clock does.
    {"ClockWrapsWithinAWindow",
     {{2147483000, 1, 40, 1}, {-2147483000, 1, kNoDraw, 1}, {-2147482000, 1, 4, 0}}},
};

class Unjam : public testing::TestWithParam<UnjamCase> {};

TEST_P(Unjam, DecidesPerWindow) {
    resetHostSpace();
    std::uint32_t expectedState = randomState;
    for (std::size_t i = 0; i < GetParam().calls.size(); ++i) {
        const Call& call = GetParam().calls[i];
        SCOPED_TRACE(testing::Message() << "call " << i << " at " << call.clockMs << " ms");
        setHostClockMs(call.clockMs);
        if (call.draw != kNoDraw) {
            setNextDraw(call.draw);
            const std::uint32_t before = randomState;
            ASSERT_EQ(drawRandom(), call.draw);
            expectedState = randomState;
            randomState = before;
        }
        EXPECT_EQ(shouldUnjam(call.flag, 123.0f), call.answer);
        EXPECT_EQ(randomState, expectedState) << (call.draw == kNoDraw ? "a draw was made" : "not one draw");
        EXPECT_LE(unjamPending, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, Unjam, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
