/*
 * Checks how the period of the damage roll is worked out and what a wear check does with it. A
 * check records the clock, ends early when wear is off, the output is too low or the aircraft is
 * missing, and otherwise works out the period and draws a random number; a hit draws again for the
 * size of the damage. The tests steer this by choosing the next draws, and compare randomState
 * before and after to see whether anything was drawn.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/random.h"
#include "core/state.h"
#include "engine/wear.h"
#include "support/default_settings.h"
#include "support/host_space.h"
#include "support/player_aircraft.h"
#include "support/random_draws.h"

namespace {

class EngineWear : public ::testing::Test {
protected:
    void SetUp() override { prepare(); }

    // Sets full output because a check rolls only when the output is above 20.
    static void prepare() {
        startWithPlayerAircraft();
        setPlayerEngineOutput(100.0f);
    }

    // One check due now (the last one a second ago).
    static void checkWithDraw(std::int32_t draw) {
        // Exactly 1000 ms apart, the shortest gap that lets a check run.
        lastDamageCheckMs = 0;
        setHostClockMs(1000);
        setNextDraw(draw);
        checkEngineWear();
    }
};

// The other tests rely on these helpers to force a roll to hit or miss, so they are checked on
// their own. The pairs {0, 30} and {0, 9} are the ones DamageSteps needs for k 31 and k 10.
TEST(RandomDraws, InjectedDrawsComeOut) {
    setNextDraw(12345);
    EXPECT_EQ(drawRandom(), 12345);
    const std::int32_t pairs[][2] = {{0, 30}, {0, 9}, {32767, 0}, {100, 32767}};
    for (const auto& p : pairs) {
        ASSERT_TRUE(setNextDraws(p[0], p[1])) << p[0] << ", " << p[1];
        EXPECT_EQ(drawRandom(), p[0]);
        EXPECT_EQ(drawRandom(), p[1]);
    }
}

struct PeriodCase {
    const char* what;
    std::int32_t chances;
    float output;
    double mixtureError;
    std::uint32_t type;
    std::int32_t mode;
    std::int32_t maxPower;
    // The count of checks at max power goes up by one on a check with max power on and down by one
    // on a check without it, stopping at 0.
    std::int32_t ticksBefore;
    std::int32_t period;
    std::int32_t ticksAfter;
};

// Off max power the periods fit 3600 / chance × 100 / output: chance 0.2 at output 75 gives 24000.
// A mixture error of 1 divides that by 2 for types 1 to 3 and by 1.66 for types 4 and 5. At max
// power they fit a straight ramp, 504 − 384 × n / 252 at check n: 502 at the first, 312 at the
// 126th and 120 at the 252nd, where the period stays.
const PeriodCase kPeriods[] = {
    {"full output", 20, 100, 0, 1, 0, 0, 0, 18000, 0},
    {"output 75", 20, 75, 0, 1, 0, 0, 0, 24000, 0},
    {"output 50", 20, 50, 0, 1, 0, 0, 0, 36000, 0},
    {"type 1, error 1", 20, 100, 1, 1, 0, 0, 0, 9000, 0},
    {"type 2, error 1", 20, 100, 1, 2, 0, 0, 0, 9000, 0},
    {"type 3, error 1", 20, 100, 1, 3, 0, 0, 0, 9000, 0},
    {"type 4, error 1", 20, 100, 1, 4, 0, 0, 0, 10843, 0},
    {"type 5, error 1", 20, 100, 1, 5, 0, 0, 0, 10843, 0},
    {"type 0 ignores the error", 20, 100, 1, 0, 0, 0, 0, 18000, 0},
    {"type 6 ignores the error", 20, 100, 1, 6, 0, 0, 0, 18000, 0},
    {"mode flag set ignores the error", 20, 100, 1, 4, 1, 0, 0, 18000, 0},
    {"max power, first check", 20, 100, 0, 1, 0, 1, 0, 502, 1},
    {"max power, 126th check", 20, 100, 0, 3, 0, 1, 125, 312, 126},
    {"max power, 252nd check", 20, 100, 0, 3, 0, 1, 251, 120, 252},
    {"max power far past the ramp", 20, 30, 2, 4, 0, 1, 100000, 120, 100001},
    {"max power ignores output and error", 20, 25, 3, 4, 0, 1, 0, 502, 1},
    {"off max power the count decays", 20, 100, 0, 3, 0, 0, 10, 18000, 9},
    {"Chances 1", 1, 100, 0, 1, 0, 0, 0, 360000, 0},
    {"Chances 10", 10, 100, 0, 1, 0, 0, 0, 36000, 0},
    {"Chances 11", 11, 100, 0, 1, 0, 0, 0, 32727, 0},
    {"Chances 50", 50, 100, 0, 1, 0, 0, 0, 7200, 0},
    {"Chances 100", 100, 100, 0, 1, 0, 0, 0, 3600, 0},
    {"Chances 100 at max power", 100, 100, 0, 3, 0, 1, 0, 120, 1},
};

void applyPeriodCase(const PeriodCase& c, std::int32_t ticks) {
    damageChance = c.chances / 100.0;
    setPlayerEngineOutput(c.output);
    mixtureDiff = c.mixtureError;
    engine_type = c.type;
    setHostModeFlag(c.mode);
    maxPowerOn = c.maxPower;
    maxPowerTicks = ticks;
}

TEST_F(EngineWear, PeriodsOfTheRoll) {
    for (const PeriodCase& c : kPeriods) {
        SCOPED_TRACE(c.what);
        prepare();
        applyPeriodCase(c, c.ticksBefore);
        // Called once per case, since the call itself moves maxPowerTicks and with it the next
        // period.
        EXPECT_EQ(wearPeriodForCheck(c.output), c.period);
        EXPECT_EQ(maxPowerTicks, c.ticksAfter);
    }
}

// The roll succeeds when the draw is a multiple of the period, so the
// smallest positive draw that damages the engine is the period itself; a
// period above 32767 leaves only the draw 0.
TEST_F(EngineWear, PeriodsThroughTheRoll) {
    for (const PeriodCase& c : kPeriods) {
        SCOPED_TRACE(c.what);
        prepare();
        applyPeriodCase(c, c.ticksBefore);
        std::int32_t smallest = 0;
        for (std::int32_t draw = 1; draw <= 32767 && smallest == 0; ++draw) {
            // Each check moves the count, so it is put back before the next draw; otherwise the
            // period would drift while the loop searches for it.
            maxPowerTicks = c.ticksBefore;
            checkWithDraw(draw);
            if (playerEngineDamage() != 0.0f) smallest = draw;
        }
        EXPECT_EQ(smallest, c.period <= 32767 ? c.period : 0);
        EXPECT_EQ(maxPowerTicks, c.ticksAfter);
        maxPowerTicks = c.ticksBefore;
        // Draw 0 is a multiple of any period. For periods above 32767, such as 36000, this is the
        // first damage of the case.
        checkWithDraw(0);
        EXPECT_GT(playerEngineDamage(), 0.0f);
    }
}

TEST_F(EngineWear, BaselineIsWorkedOutOnce) {
    maxPowerOn = 1;
    EXPECT_EQ(wearPeriodForCheck(100.0f), 502);
    EXPECT_EQ(maxPowerBaseline, 252.0);
    // A later chance would give a baseline of 60 and the shortest period at once.
    damageChance = 1.0;
    // Back to 0 so that this call is again the first check of the ramp. Getting 502 once more
    // shows that the baseline of 252 was kept.
    maxPowerTicks = 0;
    EXPECT_EQ(wearPeriodForCheck(100.0f), 502);
    EXPECT_EQ(maxPowerBaseline, 252.0);
}

// Each damage event closes k percent of the gap to 100, k = draw % 31 + 1.
TEST_F(EngineWear, DamageSteps) {
    // The new damage is before + (100 − before) × k / 100: 50 with k 10 gives 50 + 5 = 55, and 20
    // with k 1 gives 20.8. At 100 the gap is 0, so damage cannot go past it.
    const struct {
        float before;
        std::int32_t k;
        float after;
    } cases[] = {{0.0f, 31, 31.0f}, {50.0f, 10, 55.0f}, {100.0f, 31, 100.0f}, {100.0f, 1, 100.0f}, {20.0f, 1, 20.8f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " with k " << c.k);
        prepare();
        setPlayerEngineDamage(c.before);
        lastDamageCheckMs = 0;
        setHostClockMs(1000);
        // The first draw, 0, makes the roll succeed; the second picks the step, so a draw of 9
        // gives 9 % 31 + 1 = 10.
        ASSERT_TRUE(setNextDraws(0, c.k - 1));
        checkEngineWear();
        EXPECT_EQ(playerEngineDamage(), c.after);
    }
}

TEST_F(EngineWear, ChecksAtMostOncePerSecond) {
    const struct {
        // The elapsed time is a signed 32-bit difference that may wrap. From 2147483000 to
        // -2147483000 it is 1296 ms, so a check is due, while from 5000 to 4000 it is negative and
        // nothing runs.
        std::int32_t last, now;
        bool checks;
    } cases[] = {
        {0, 999, false},       {0, 1000, true},         {5000, 5999, false},      {5000, 6000, true},
        {5000, 4000, false},   {5000, -100000, false},  {-2000, -1000, true},     {2147483000, -2147483000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "last " << c.last << ", now " << c.now);
        prepare();
        lastDamageCheckMs = c.last;
        setHostClockMs(c.now);
        // A check that reaches the roll changes the generator state, which shows a draw even when
        // it does no damage.
        const std::uint32_t state = randomState;
        checkEngineWear();
        EXPECT_EQ(lastDamageCheckMs, c.checks ? c.now : c.last);
        EXPECT_EQ(randomState != state, c.checks);
    }
}

TEST_F(EngineWear, ClockRunningBackwardsWaitsForTheLastCheckPlusASecond) {
    lastDamageCheckMs = 0;
    // The first check is at 10000. The step back to 3000 does not move the check time, so 10999 is
    // still 1 ms short and 11000 is the next one due.
    const std::int32_t clock[] = {10000, 3000, 9000, 10999, 11000};
    const std::int32_t checkedAt[] = {10000, 10000, 10000, 10000, 11000};
    for (int i = 0; i < 5; ++i) {
        setHostClockMs(clock[i]);
        checkEngineWear();
        EXPECT_EQ(lastDamageCheckMs, checkedAt[i]) << "clock " << clock[i];
    }
}

// Checks that end before the roll: nothing drawn, the max-power count kept,
// no damage; the check time still advances.
TEST_F(EngineWear, NoRoll) {
    // These rows sit on the limits: a chance must be at least 0.01 and the output must be above
    // 20, not equal to it.
    const struct {
        const char* what;
        double chance;
        float output;
        bool breakChain;
    } cases[] = {
        {"wear off", 0.0, 100.0f, false},
        {"chance just below 0.01", 0.0099, 100.0f, false},
        {"output exactly 20", 0.2, 20.0f, false},
        {"output 0", 0.2, 0.0f, false},
        {"no flightState", 0.2, 100.0f, true},
    };
    for (const auto& c : cases) {
        for (std::int32_t maxPower : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.what << ", max power " << maxPower);
            prepare();
            damageChance = c.chance;
            setPlayerEngineOutput(c.output);
            maxPowerOn = maxPower;
            // Starting from 5 exposes a change either way: working out the period would make it 6
            // with max power on and 4 with it off.
            maxPowerTicks = 5;
            if (c.breakChain) hostWrite<HostAddr>(kPlayerFlightLink + kFlightLinkState, 0);
            const std::uint32_t state = randomState;
            setHostClockMs(4000);
            checkEngineWear();
            EXPECT_EQ(lastDamageCheckMs, 4000);
            EXPECT_EQ(randomState, state);
            EXPECT_EQ(maxPowerTicks, 5);
            EXPECT_EQ(playerEngineDamage(), 0.0f);
        }
    }
}

// The check time moves to 4000 even with no aircraft, so it is stored before the aircraft is
// looked up. An aircraft that appears later waits a full second from that time.
TEST_F(EngineWear, NoPlayerAircraft) {
    hostWrite<HostAddr>(kHostPlayerAircraft, 0);
    const std::uint32_t state = randomState;
    setHostClockMs(4000);
    checkEngineWear();
    EXPECT_EQ(lastDamageCheckMs, 4000);
    EXPECT_EQ(randomState, state);
}

// Chances 1 gives exactly 0.01, which is not below the least chance.
TEST_F(EngineWear, LeastChanceStillRolls) {
    // The period here is 360000, beyond the largest draw of 32767, so only the draw 0 can hit.
    damageChance = 1 / 100.0;
    checkWithDraw(0);
    EXPECT_GT(playerEngineDamage(), 0.0f);
}

}  // namespace
