// Start-up's settings and derived values, from a real Tamrix.ini in the
// current directory: read by the stand-in reader natively and by the Windows
// profile reader under Wine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/startup.h"
#include "core/state.h"
#include "engine/atmosphere.h"
#include "host/addresses.h"
#include "support/host_space.h"

namespace {

// The test reads seven bytes from here: three fixed ones, then the rearm time as a four-byte
// float.
constexpr HostAddr kRearmTimeSite = 0x507AD2;
// Differs from the day start-up writes, so a day left alone can be told from one written.
constexpr std::int32_t kHostsOwnDefaultDay = 12345;
constexpr float kWind20Knots = 33.75555419921875f;  // 20 * 6076 / 3600 as a float

// The defaults are the results expected without a settings file, so a row names just what its text
// changes. A new setting needs its default here, or rows that leave it out would expect zero.
struct SettingsCase {
    const char* name;
    const char* ini;
    std::uint32_t engineType = 0;
    std::uint32_t rotary = 60;
    std::uint32_t stationary = 25;
    float windSin = 0.0f;
    float windCos = 0.0f;
    double windTolerance = 0.0;  // 0: exact
    // The percentage over 100: Chances=1 gives 0.01, and 250 is held to 100 and gives 1.0. Zero
    // and negative values count as 1, while Damage=0 gives 0.0 whatever Chances says.
    double chance = 0.2;
    float temperature = 15.0f;
    // The default 760 times 133.322 in float arithmetic. The comparison is exact, so the last
    // digits depend on where the rounding happens.
    float pressure = 101324.7265625f;
    bool rearmPatched = false;
    // Compared just where rearmPatched is set. TamrixDT=-1 is read as unsigned 4294967295, which
    // as a float rounds up to 4294967296.
    float rearmSeconds = 0.0f;
    bool campaignDayWritten = true;
};

// A negative wind speed counts as calm, so WindNegative keeps both zero components. In LetterCase
// the two section headings name the same section, and the first Type found in it wins: 3, not 4.
SettingsCase settingsCases[] = {
    {.name = "NoFile", .ini = ""},
    {.name = "EmptySections", .ini = "[System]\n[Gun]\n[Wind]\n[Engine]\n"},
    {.name = "ChancesZero", .ini = "[Engine]\nChances=0\n", .chance = 0.01},
    {.name = "ChancesNegative", .ini = "[Engine]\nChances=-5\n", .chance = 0.01},
    {.name = "ChancesOne", .ini = "[Engine]\nChances=1\n", .chance = 0.01},
    {.name = "ChancesAbove100", .ini = "[Engine]\nChances=250\n", .chance = 1.0},
    {.name = "DamageOff", .ini = "[Engine]\nDamage=0\nChances=50\n", .chance = 0.0},
    {.name = "WindAngle0", .ini = "[Wind]\nVelocity=20\nAngle=0\n", .windSin = 0.0f, .windCos = kWind20Knots},
    // The 10-digit pi leaves a small cosine (and sine) where the exact angle has none.
    {.name = "WindAngle90", .ini = "[Wind]\nVelocity=20\nAngle=90\n", .windSin = kWind20Knots, .windCos = 1.5155e-9f,
     .windTolerance = 1e-12},
    {.name = "WindAngle180", .ini = "[Wind]\nVelocity=20\nAngle=180\n", .windSin = 3.0e-9f, .windCos = -kWind20Knots,
     .windTolerance = 1e-10},
    {.name = "WindNegative", .ini = "[Wind]\nVelocity=-5\nAngle=90\n"},
    {.name = "RearmTimeDefault", .ini = "[Gun]\nTamrixDT=10\n"},
    {.name = "RearmTime11", .ini = "[Gun]\nTamrixDT=11\n", .rearmPatched = true, .rearmSeconds = 11.0f},
    {.name = "RearmTime0", .ini = "[Gun]\nTamrixDT=0\n", .rearmPatched = true, .rearmSeconds = 0.0f},
    {.name = "RearmTimeMinus1", .ini = "[Gun]\nTamrixDT=-1\n", .rearmPatched = true, .rearmSeconds = 4294967296.0f},
    {.name = "Temperature", .ini = "[Engine]\nTemperature=-10\n", .temperature = -10.0f},
    {.name = "EngineType9", .ini = "[Engine]\nType=9\nA=70\nB=30\n", .engineType = 9, .rotary = 70, .stationary = 30},
    {.name = "DateDirOff", .ini = "[System]\nDateDir=0\n", .campaignDayWritten = false},
    {.name = "Pressure720", .ini = "[Engine]\nPressure=720\n", .pressure = 95991.84375f},
    // Read as unsigned: 4294967295 x 133.322 as a float.
    {.name = "PressureMinus1", .ini = "[Engine]\nPressure=-1\n", .pressure = 572613656576.0f},
    // Sea levels the model cannot work with take their defaults.
    {.name = "PressureZero", .ini = "[Engine]\nPressure=0\n"},
    {.name = "TemperatureTooCold", .ini = "[Engine]\nTemperature=-210\n"},
    {.name = "TemperatureColdest", .ini = "[Engine]\nTemperature=-209\n", .temperature = -209.0f},
    // Value texts: spaces around the parts, a leading sign, digits up to the
    // first other character; an empty value takes the default.
    {.name = "ValueForms", .ini = "[Engine]\n; comment\n  A = 70abc \nB=\nType=+3\n", .engineType = 3, .rotary = 70},
    {.name = "NonNumeric", .ini = "[Engine]\nA=abc\n", .rotary = 0},
    // Names match without regard to case.
    {.name = "LetterCase", .ini = "[ENGINE]\ntype=3\n[engine]\nType=4\n", .engineType = 3},
};

class Settings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, StartUpTakesThem) {
    const SettingsCase& c = GetParam();
    resetHostSpace();
    // The day is set after the reset and before start-up, so that DateDirOff can show it survives.
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, kHostsOwnDefaultDay);
    writeSettingsFile(c.ini);
    initializePlugin();
    // Done before the checks, which need just the globals and the host memory, so that this row's
    // settings do not reach the next test.
    writeSettingsFile("");

    EXPECT_EQ(engine_type, c.engineType);
    EXPECT_EQ(rotary_constant, c.rotary);
    EXPECT_EQ(stationary_constant, c.stationary);
    // Rows whose sine and cosine come out exactly are compared bit for bit; the tolerance is for
    // angles where the shortened pi leaves a remainder.
    if (c.windTolerance == 0.0) {
        EXPECT_EQ(windFpsSin, c.windSin);
        EXPECT_EQ(windFpsCos, c.windCos);
    } else {
        EXPECT_NEAR(windFpsSin, c.windSin, c.windTolerance);
        EXPECT_NEAR(windFpsCos, c.windCos, c.windTolerance);
    }
    EXPECT_EQ(damageChance, c.chance);
    EXPECT_EQ(seaLevelTemperature, c.temperature);
    EXPECT_EQ(seaLevelPressure, c.pressure);
    // The expected density comes from airDensity itself, so this checks which temperature and
    // pressure start-up hands it, not the formula.
    EXPECT_EQ(seaLevelDensity, static_cast<float>(airDensity(c.temperature, c.pressure)));
    EXPECT_EQ(fuel_mix, 0.0f);
    EXPECT_NE(hostProcess, nullptr);

    std::uint8_t rearm[7];
    for (std::uint32_t i = 0; i < sizeof rearm; ++i) rearm[i] = hostRead<std::uint8_t>(kRearmTimeSite + i);
    if (c.rearmPatched) {
        std::uint8_t expected[7] = {0xC7, 0x46, 0x68};
        // The float fills the last four bytes in memory order: 11.0f is 0x41300000 and so reads 00
        // 00 30 41.
        std::memcpy(expected + 3, &c.rearmSeconds, 4);
        EXPECT_EQ(0, std::memcmp(rearm, expected, sizeof rearm));
    } else {
        // With the default of 10 seconds nothing is written here, and the bytes stay as the reset
        // left them.
        EXPECT_EQ(0, std::memcmp(rearm, "\0\0\0\0\0\0\0", sizeof rearm));
    }
    EXPECT_EQ(hostRead<std::int32_t>(kHostDefaultCampaignDay), c.campaignDayWritten ? 2421775 : kHostsOwnDefaultDay);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Settings, ::testing::ValuesIn(settingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
