// The settings-switched patches that run code, entered in the stand-in host
// the way the host reaches them: the info line in the host's text routine,
// the jam stub, and the rearm cave's x87 code.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "win32/stand_in_host.h"

namespace {

constexpr std::uint32_t kUnjamValueBits = 0x3FC00000u;  // 1.5f, passed along and not used

void layOutGun(std::uint32_t pointerOffset, HostAddr record, float rounds, std::uint32_t jammed,
               std::uint32_t rearming) {
    hostWrite<HostAddr>(kPlayerAircraft + pointerOffset, record);
    hostWrite<float>(record + kGunRounds, rounds);
    hostWrite<std::uint32_t>(record + kGunJammed, jammed);
    hostWrite<std::uint32_t>(record + kGunRearming, rearming);
}

class FeatureSites : public testing::TestWithParam<Placement> {
protected:
    TamrixLoad load;
};

TEST_P(FeatureSites, InfoLineRoutineShowsTheModulesLine) {
    ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(load, "[Wind]\nVelocity=-5\nAngle=90\n", GetParam()));
    char* infoDisplay = tamrixVariable<char>(load.module, "info_display");
    layOutGun(kAircraftFirstGun, kFirstGunRecord, 97.9f, 1, 0);
    layOutGun(kAircraftSecondGun, kSecondGunRecord, 1234.0f, 1, 1);
    setPlayerEngineDamage(12.7f);
    setPlayerEngineOutput(99.9f);
    *tamrixVariable<float>(load.module, "player_altitude") = 10000.0f;
    *tamrixVariable<float>(load.module, "fuel_mix") = 4.125f;  // an exact tie, rounded away from zero by msvcrt
    *tamrixVariable<std::int32_t>(load.module, "maxPowerOn") = 1;
    const std::string expected =
        "ammo:097j 1234r, e.dmg: 12%, f.adj:4.13, w:-5/90, f.diff: 0.00, throttle: 99, T: -3 (\xB0"
        "C), P: 602 (mmHg) , MAX POWER ON";

    for (std::uint32_t misalignment : kMisalignments) {
        SCOPED_TRACE(testing::Message() << "misalignment " << misalignment);
        std::memset(infoDisplay, 'x', 1023);
        HostSiteEntry text = siteEntry(kInfoLineSite, 0x5E5E5E5E, misalignment);
        text.ecx = 0x00ABCDEF;  // the routine's own text, which displayInfo does not read
        enterSite(text);
        EXPECT_EQ(std::string(infoDisplay), expected);

        // Further on, the routine pushes the address of info_display as its text.
        HostSiteEntry push = siteEntry(kInfoTextSite, 0x5E5E5E5E, misalignment);
        EXPECT_EQ(enterSite(push), static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(infoDisplay)));
        EXPECT_EQ(push.ecxAfter, push.siteEsp + 0x14);
    }
}

// The jam stub hands shouldUnjam hostModeFlag and goes on where its answer
// says. The module's generator is seeded with the time of the load, so the
// test foresees each window's draw with the same generator.
TEST(FeatureSitesUnjam, StubFollowsTheDecision) {
    std::unique_ptr<TamrixLoad> load;
    const std::time_t seed = loadWithKnownSeed(load, "");
    ASSERT_NE(seed, 0) << "no load within one second";
    std::srand(static_cast<unsigned>(seed));
    hostWrite<std::uint32_t>(kFirstGunRecord + kGunUnjamValue, kUnjamValueBits);

    // While hostModeFlag is 0 no jam clears and no draw is made.
    setHostModeFlag(0);
    for (std::int32_t clock : {0, 2000, 4000, 6500}) {
        setHostClockMs(clock);
        EXPECT_EQ(enterSite(kUnjamSite, kFirstGunRecord, 0), kUnjamStays) << clock;
    }

    setHostModeFlag(1);
    int clearedWindows = 0;
    for (int window = 1; window <= 150; ++window) {
        SCOPED_TRACE(testing::Message() << "window " << window);
        const bool clears = std::rand() % 10 == 0;
        clearedWindows += clears;
        const std::uint32_t misalignment = kMisalignments[window % 4];
        const std::int32_t start = 10000 + 2000 * window;
        setHostClockMs(start);
        EXPECT_EQ(enterSite(kUnjamSite, kFirstGunRecord, misalignment), clears ? kUnjamClears : kUnjamStays);
        setHostClockMs(start + 500);
        EXPECT_EQ(enterSite(kUnjamSite, kFirstGunRecord, misalignment), clears ? kUnjamClears : kUnjamStays);
        setHostClockMs(start + 1999);
        EXPECT_EQ(enterSite(kUnjamSite, kFirstGunRecord, misalignment), kUnjamStays);
    }
    EXPECT_GT(clearedWindows, 0);
}

struct X87Environment {
    std::uint16_t status, tags;
};

X87Environment x87Environment() {
    std::uint32_t env[7];
    asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(env));
    return {static_cast<std::uint16_t>(env[1] & 0x3800), static_cast<std::uint16_t>(env[2])};
}

// The cave runs the host's own decrease of rearmTimer by the step time in the
// frame's slot 20 bytes above ESP, only while hostModeFlag is nonzero.
TEST_P(FeatureSites, RearmCaveLowersTheTimerOnlyWhileTheModeFlagIsSet) {
    ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(load, "", GetParam()));
    const struct {
        std::int32_t modeFlag;
        float timer, step, after;
    } cases[] = {
        {0, 5.0f, 0.25f, 5.0f},
        {1, 5.0f, 0.25f, 4.75f},
        {-1, 0.5f, 0.75f, -0.25f},
        {7, 30.0f, 0.03125f, 29.96875f},
    };
    for (const auto& c : cases) {
        for (std::uint32_t misalignment : kMisalignments) {
            SCOPED_TRACE(testing::Message() << "flag " << c.modeFlag << ", misalignment " << misalignment);
            setHostModeFlag(c.modeFlag);
            hostWrite<float>(kFirstGunRecord + kGunRearmTimer, c.timer);
            HostSiteEntry entry = siteEntry(kRearmSite, kFirstGunRecord, misalignment);
            entry.frame[20 / 4] = std::bit_cast<std::uint32_t>(c.step);
            const X87Environment before = x87Environment();
            EXPECT_EQ(enterSite(entry), static_cast<std::uint32_t>(c.modeFlag));  // the cave's test loads it
            const X87Environment after = x87Environment();
            EXPECT_EQ(hostRead<float>(kFirstGunRecord + kGunRearmTimer), c.after);
            EXPECT_EQ(after.status, before.status) << "x87 stack top moved";
            EXPECT_EQ(after.tags, before.tags) << "x87 registers left in use";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, FeatureSites, testing::Values(Placement::Preferred, Placement::Elsewhere),
                         [](const auto& info) {
                             return info.param == Placement::Preferred ? "AtPreferredBase" : "AwayFromPreferredBase";
                         });

}  // namespace
