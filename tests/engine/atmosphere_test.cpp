#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <limits>
#include <thread>

#include "core/exports.h"
#include "core/state.h"
#include "engine/atmosphere.h"
#include "support/default_settings.h"
#include "support/host_space.h"
#include "support/player_aircraft.h"

namespace {

class Atmosphere : public ::testing::Test {
protected:
    void SetUp() override {
        resetHostSpace();
        applyDefaultSettings();
    }
};

TEST_F(Atmosphere, SeaLevelIsExact) {
    EXPECT_EQ(temperatureAtAltitude(seaLevelTemperature, 0.0), 15.0);
    EXPECT_EQ(pressureAtAltitude(seaLevelPressure, 0.0), static_cast<double>(kDefaultSeaLevelPressure));
    EXPECT_EQ(densityRatio(0.0), 1.0);
    EXPECT_EQ(idealMixtureFor(10.0 * densityRatio(0.0)), 4.5f);
}

TEST_F(Atmosphere, IdealMixtureMapsTheAirScale) {
    const struct {
        double air;
        float mixture;
    } cases[] = {{5.0, 2.5f}, {10.0, 4.5f}, {11.0, 4.9f}};
    for (const auto& c : cases) EXPECT_EQ(idealMixtureFor(c.air), c.mixture) << "air " << c.air;
    // The single-precision 0.4 leaves this one a float step below 0.5.
    EXPECT_NEAR(idealMixtureFor(0.0), 0.5f, 0.0000001);
}

// Temperature is taken at the altitude capped at 35000 feet, pressure at the
// true altitude; a negative altitude is used as it is.
TEST_F(Atmosphere, ValuesAtAltitude) {
    const struct {
        double altitude;
        double temperature;  // at the capped altitude
        double pressure;
        double ratio;
        double ideal;        // idealMixtureFor(10 x ratio)
    } cases[] = {
        {10000.0, -3.288, 80193.72, 0.845088, 3.88035},
        {35000.0, -49.008, 27366.21, 0.347212, 1.88885},
        {40000.0, -49.008, 16800.71, 0.213161, 1.35264},
        {50000.0, -49.008, -4330.29, -0.054941, 0.28024},
        {-1000.0, 16.8288, 103437.83, 1.014417, 4.55767},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.altitude);
        const double capped = c.altitude > 35000.0 ? 35000.0 : c.altitude;
        EXPECT_NEAR(temperatureAtAltitude(seaLevelTemperature, capped), c.temperature, 0.0005);
        EXPECT_NEAR(pressureAtAltitude(seaLevelPressure, c.altitude), c.pressure, 0.05);
        EXPECT_NEAR(densityRatio(c.altitude), c.ratio, 0.000005);
        EXPECT_NEAR(idealMixtureFor(10.0 * densityRatio(c.altitude)), c.ideal, 0.00005);
    }
}

TEST_F(Atmosphere, RatioFollowsTheSeaLevelSettings) {
    setSeaLevel(-20.0f, 95991.84375f);  // 720 mmHg
    EXPECT_EQ(densityRatio(0.0), 1.0);
    EXPECT_NEAR(densityRatio(10000.0), 0.840593, 0.000005);
    EXPECT_NEAR(densityRatio(40000.0), 0.159896, 0.000005);
}

// The sea-level density that the ratio divides by is kept from when the sea
// level was set; it must be, to the bit, the one worked out afresh.
TEST_F(Atmosphere, KeptSeaLevelDensityIsTheRecomputedOne) {
    const auto recomputedBits = [] {
        return std::bit_cast<std::uint32_t>(static_cast<float>(airDensity(seaLevelTemperature, seaLevelPressure)));
    };
    restoreLoadState();
    EXPECT_EQ(std::bit_cast<std::uint32_t>(seaLevelDensity), recomputedBits()) << "at load";

    const float temperatures[] = {-209.0f, -50.0f, -20.0f, -0.5f, 0.0f, 2.5f, 15.0f, 37.0f, 60.0f};
    const std::uint32_t pressuresMmHg[] = {1, 300, 719, 720, 760, 761, 800, 1000, 4294967295u};
    for (const float temperature : temperatures) {
        for (const std::uint32_t mmHg : pressuresMmHg) {
            setSeaLevel(temperature, static_cast<float>(mmHg * static_cast<double>(133.322f)));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(seaLevelDensity), recomputedBits())
                << temperature << " degrees, " << mmHg << " mmHg";
            EXPECT_EQ(densityRatio(0.0), 1.0) << temperature << " degrees, " << mmHg << " mmHg";
        }
    }
}

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

// The remembered ratio is densityRatio's to the bit, whatever came before:
// the same altitude again, another one, one asked earlier, zero of either
// sign, the ends of the float range, NaN and the infinities.
TEST_F(Atmosphere, RememberedRatioIsTheComputedOne) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float altitudes[] = {0.0f,     0.0f,     -0.0f,   0.0f,     35000.0f, 40000.0f, 35000.0f, 35000.0f,
                               -1000.0f, 40000.0f, 8000.0f, 8000.5f,  8000.0f,  1e30f,    -3e38f,   kNaN,
                               kNaN,     -kNaN,    kInf,    -kInf,    kInf,     1e-45f,   50000.0f, 0.0f};
    for (const float altitude : altitudes) {
        SCOPED_TRACE(altitude);
        EXPECT_EQ(bitsOf(densityRatioAtAltitude(altitude)), bitsOf(densityRatio(altitude)));
    }
}

// A new sea level, set or put back to its value at load, makes the next
// answer that of the new sea level, for the altitude asked just before.
TEST_F(Atmosphere, RememberedRatioFollowsANewSeaLevel) {
    const struct {
        const char* how;
        void (*change)();
    } changes[] = {
        {"set", [] { setSeaLevel(-20.0f, 95991.84375f); }},
        {"restored", [] { restoreLoadState(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.how);
        applyDefaultSettings();
        const double before = densityRatioAtAltitude(10000.0f);
        EXPECT_EQ(densityRatioAtAltitude(10000.0f), before);
        c.change();
        EXPECT_NE(densityRatio(10000.0), before);
        EXPECT_EQ(bitsOf(densityRatioAtAltitude(10000.0f)), bitsOf(densityRatio(10000.0)));
    }
}

// Two threads asking two altitudes at once, as two host threads' hooks do:
// each overwrites what the other remembered, and a reader that took one
// word of each would put together a ratio of neither.
TEST_F(Atmosphere, RememberedRatioHoldsUnderTwoThreads) {
    const float altitudes[2] = {8000.0f, 40000.0f};
    const std::uint64_t expected[2] = {bitsOf(densityRatio(altitudes[0])), bitsOf(densityRatio(altitudes[1]))};
    std::atomic<bool> go{false};
    int wrong[2] = {0, 0};
    const auto ask = [&](int which) {
        while (!go.load()) {
        }
        for (int i = 0; i < 200000; ++i) {
            const int mine = (which + (i >> 8)) & 1;  // runs of one altitude, then of the other
            if (bitsOf(densityRatioAtAltitude(altitudes[mine])) != expected[mine]) ++wrong[which];
        }
    };
    std::thread first(ask, 0), second(ask, 1);
    go.store(true);
    first.join();
    second.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

struct DensityCase {
    float altitude;
    float velocity;
    std::uint32_t densityBits;  // about 0.0023765 at sea level
    std::uint32_t machBits;
};

// Sea level at 500 ft/s: speed of sound about 1116.4 ft/s, Mach about 0.4479.
// 40000 feet: the speed of sound of 35000 feet, about 984.6 ft/s.
const DensityCase kDensityCases[] = {
    {0.0f, 500.0f, 0x3B1BBF59, 0x3EE550D2},
    {40000.0f, 500.0f, 0x3A04CC0E, 0x3F0200A0},
};

TEST_F(Atmosphere, DensityOfARecord) {
    for (const DensityCase& c : kDensityCases) {
        SCOPED_TRACE(c.altitude);
        resetHostSpace();
        applyDefaultSettings();
        player_altitude = 123.0f;
        setPlayerAltitude(c.altitude);
        setPlayerVelocity(c.velocity);
        hostWrite<float>(kPlayerFlightState + 248, 7.0f);
        hostWrite<float>(kPlayerFlightState + 256, 9.0f);

        const std::uint32_t bits = computeAirDensity(kPlayerFlightState);
        EXPECT_EQ(bits, c.densityBits);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(playerMach()), c.machBits);
        // Only the Mach field changes.
        EXPECT_EQ(hostRead<float>(kPlayerFlightState + kFlightAltitude), c.altitude);
        EXPECT_EQ(hostRead<float>(kPlayerFlightState + kFlightVelocity), c.velocity);
        EXPECT_EQ(hostRead<float>(kPlayerFlightState + 248), 7.0f);
        EXPECT_EQ(hostRead<float>(kPlayerFlightState + 256), 9.0f);
        EXPECT_EQ(player_altitude, 123.0f);
    }
    EXPECT_NEAR(std::bit_cast<float>(kDensityCases[0].densityBits), 0.0023765, 0.0000001);
    EXPECT_NEAR(500.0 / std::bit_cast<float>(kDensityCases[0].machBits), 1116.4, 0.05);
    EXPECT_NEAR(500.0 / std::bit_cast<float>(kDensityCases[1].machBits), 984.6, 0.05);
}

TEST_F(Atmosphere, SpeedOfSoundStopsFallingAt35000Feet) {
    setPlayerVelocity(600.0f);
    float mach[3];
    const float altitudes[] = {35000.0f, 45000.0f, 60000.0f};
    for (int i = 0; i < 3; ++i) {
        setPlayerAltitude(altitudes[i]);
        computeAirDensity(kPlayerFlightState);
        mach[i] = playerMach();
    }
    EXPECT_EQ(mach[0], mach[1]);
    EXPECT_EQ(mach[0], mach[2]);
    setPlayerAltitude(30000.0f);
    computeAirDensity(kPlayerFlightState);
    EXPECT_LT(playerMach(), mach[0]);
}

}  // namespace
