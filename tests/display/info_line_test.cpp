// The info line, formatted for the state and host records of each case: the
// whole line compared byte for byte, in both builds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "core/exports.h"
#include "core/state.h"
#include "engine/atmosphere.h"
#include "support/player_aircraft.h"

namespace {

constexpr HostAddr kFirstGun = kPlayerRecordsEnd;
constexpr HostAddr kSecondGun = kPlayerRecordsEnd + 0x100;

struct Gun {
    float rounds;
    std::uint32_t jammed, rearming;
};

void layOutGun(HostAddr pointerOffset, HostAddr record, Gun gun) {
    hostWrite<HostAddr>(kPlayerAircraft + pointerOffset, record);
    hostWrite<float>(record + kGunRounds, gun.rounds);
    hostWrite<std::uint32_t>(record + kGunJammed, gun.jammed);
    hostWrite<std::uint32_t>(record + kGunRearming, gun.rearming);
}

void withGuns(Gun first, Gun second) {
    layOutGun(kAircraftFirstGun, kFirstGun, first);
    layOutGun(kAircraftSecondGun, kSecondGun, second);
}

struct InfoLineCase {
    const char* name;
    void (*setUp)();
    const char* line;  // "\xB0" is the degree sign, the byte 176
};

const InfoLineCase kCases[] = {
    {"NoAircraft", [] {},
     "ammo:000u 000u, e.dmg:  0%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 100, T: 15 (\xB0" "C), P: 760 (mmHg)  "},
    {"MaxPowerOn", [] { maxPowerOn = 1; },
     "ammo:000u 000u, e.dmg:  0%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 100, T: 15 (\xB0" "C), P: 760 (mmHg) , MAX "
     "POWER ON"},
    {"RoundsTruncatedAndWide",
     [] {
         layOutPlayerAircraft();
         setPlayerEngineOutput(100.0f);
         withGuns({97.9f, 0, 0}, {1234.0f, 0, 0});
     },
     "ammo:097u 1234u, e.dmg:  0%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 100, T: 15 (\xB0" "C), P: 760 (mmHg)  "},
    // A value without a 32-bit integer shows as the DLL's conversion gives it.
    {"RoundsOutOfRange",
     [] {
         layOutPlayerAircraft();
         setPlayerEngineOutput(100.0f);
         withGuns({3.0e9f, 0, 0}, {-1.0e10f, 0, 0});
     },
     "ammo:-2147483648u -2147483648u, e.dmg:  0%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 100, T: 15 (\xB0" "C), P: "
     "760 (mmHg)  "},
    // The longest line the state can give: every integer at its widest, the
    // fuel mixture at its top, the sea level at the ends of its settings and
    // max power on (186 characters). It comes out whole.
    {"WidestValues",
     [] {
         layOutPlayerAircraft();
         withGuns({-2147483648.0f, 1, 1}, {-2147483648.0f, 1, 0});
         setPlayerEngineDamage(-2147483648.0f);
         setPlayerEngineOutput(-2147483648.0f);
         windVelocity = INT32_MIN;
         windAngle = INT32_MIN;
         fuel_mix = 10.0f;
         mixtureDiff = 10.0;
         player_altitude = 40000.0f;
         maxPowerOn = 1;
         // Temperature and Pressure at the ends of their settings.
         setSeaLevel(-2147483648.0f, 572613656576.0f);
     },
     "ammo:-2147483648r -2147483648j, e.dmg:-2147483648%, f.adj:10.00, w:-2147483648/-2147483648, f.diff: 10.00, "
     "throttle: -2147483648, T: -2147483648 (\xB0" "C), P: 4294966784 (mmHg) , MAX POWER ON"},
    {"NullGunPointersWithAnAircraft",
     [] {
         layOutPlayerAircraft();
         setPlayerEngineOutput(55.5f);
         setPlayerEngineDamage(3.0f);
     },
     "ammo:000u 000u, e.dmg:  3%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 55, T: 15 (\xB0" "C), P: 760 (mmHg)  "},
    {"JammedAndRearmingShowsR",
     [] {
         layOutPlayerAircraft();
         withGuns({5.0f, 1, 1}, {6.0f, 1, 0});
     },
     "ammo:005r 006j, e.dmg:  0%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 0, T: 15 (\xB0" "C), P: 760 (mmHg)  "},
    {"RearmingAloneAndNeither",
     [] {
         layOutPlayerAircraft();
         withGuns({0.0f, 0, 7}, {0.5f, 0, 0});
     },
     "ammo:000r 000u, e.dmg:  0%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 0, T: 15 (\xB0" "C), P: 760 (mmHg)  "},
    {"DamageTruncated",
     [] {
         layOutPlayerAircraft();
         setPlayerEngineDamage(12.7f);
         setPlayerEngineOutput(99.9f);
     },
     "ammo:000u 000u, e.dmg: 12%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 99, T: 15 (\xB0" "C), P: 760 (mmHg)  "},
    {"DamageFull",
     [] {
         layOutPlayerAircraft();
         setPlayerEngineDamage(100.0f);
         setPlayerEngineOutput(110.0f);
     },
     "ammo:000u 000u, e.dmg:100%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 110, T: 15 (\xB0" "C), P: 760 (mmHg)  "},
    // Without the second pointer of the chain there is no damage to show,
    // but the aircraft's output still is.
    {"BrokenFlightStateChain",
     [] {
         layOutPlayerAircraft();
         setPlayerEngineDamage(50.0f);
         hostWrite<HostAddr>(kPlayerFlightLink + kFlightLinkState, 0);
         setPlayerEngineOutput(42.0f);
     },
     "ammo:000u 000u, e.dmg:  0%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 42, T: 15 (\xB0" "C), P: 760 (mmHg)  "},
    {"ConfiguredWindAndMixture",
     [] {
         windVelocity = -5;
         windAngle = 90;
         fuel_mix = 4.5f;
         mixtureDiff = 0.6196;
     },
     "ammo:000u 000u, e.dmg:  0%, f.adj:4.50, w:-5/90, f.diff: 0.62, throttle: 100, T: 15 (\xB0" "C), P: 760 (mmHg)  "},
    {"At10000Feet", [] { player_altitude = 10000.0f; },
     "ammo:000u 000u, e.dmg:  0%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 100, T: -3 (\xB0" "C), P: 602 (mmHg)  "},
    {"At35000Feet", [] { player_altitude = 35000.0f; },
     "ammo:000u 000u, e.dmg:  0%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 100, T: -49 (\xB0" "C), P: 205 (mmHg)  "},
    // The temperature stops at its 35000-foot value; the pressure goes on falling.
    {"At40000Feet", [] { player_altitude = 40000.0f; },
     "ammo:000u 000u, e.dmg:  0%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 100, T: -49 (\xB0" "C), P: 126 (mmHg)  "},
    {"OtherSeaLevel",
     [] {
         setSeaLevel(-10.0f, 95991.84375f);
     },
     "ammo:000u 000u, e.dmg:  0%, f.adj:0.00, w:0/0, f.diff: 0.00, throttle: 100, T: -10 (\xB0" "C), P: 720 (mmHg)  "},
    // Exact ties: the DLL formats with msvcrt, which rounds them away from
    // zero; the native build's C library rounds them to even.
    {"ExactTies",
     [] {
         fuel_mix = 0.125f;
         mixtureDiff = 2.675;  // not a tie: its double lies below 2.675
         setSeaLevel(2.5f, seaLevelPressure);
     },
#if defined(_WIN32)
     "ammo:000u 000u, e.dmg:  0%, f.adj:0.13, w:0/0, f.diff: 2.67, throttle: 100, T: 3 (\xB0" "C), P: 760 (mmHg)  "},
#else
     "ammo:000u 000u, e.dmg:  0%, f.adj:0.12, w:0/0, f.diff: 2.67, throttle: 100, T: 2 (\xB0" "C), P: 760 (mmHg)  "},
#endif
};

class InfoLine : public testing::TestWithParam<InfoLineCase> {};

TEST_P(InfoLine, ShowsTheState) {
    const InfoLineCase& c = GetParam();
    resetHostSpace();
    applyDefaultSettings();
    std::memset(info_display, 'x', sizeof info_display);
    c.setUp();
    displayInfo(0x12345678);
    EXPECT_EQ(std::string(info_display), c.line);
    // The buffer ends terminated whatever it held before.
    EXPECT_EQ(info_display[sizeof info_display - 1], '\0');
}

INSTANTIATE_TEST_SUITE_P(Cases, InfoLine, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
