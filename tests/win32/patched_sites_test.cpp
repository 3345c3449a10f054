// The always-installed patches as the real DLL writes them into the stand-in
// host, and the host's side of each: the bytes at every site, then each site
// entered the way the host reaches it, at every stack alignment, with the
// DLL at its preferred base and away from it.
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "win32/stand_in_host.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr const char* kSettings = "[Engine]\nType=3\n[Wind]\nVelocity=20\nAngle=30\n";

Bytes stub(Bytes before, const void* handler, const Bytes& after) {
    const auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handler));
    for (int i = 0; i < 4; ++i) before.push_back(static_cast<std::uint8_t>(address >> (8 * i)));
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

Bytes siteBytes(HostAddr site, std::size_t length) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(std::uintptr_t{site});
    return Bytes(p, p + length);
}

class PatchedSites : public testing::TestWithParam<Placement> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(load, kSettings, GetParam())); }

    const void* handler(const char* name) { return tamrixExport(load.module, name); }
    template <class T>
    T& variable(const char* name) {
        return *tamrixVariable<T>(load.module, name);
    }

    TamrixLoad load;
};

TEST_P(PatchedSites, SitesCarryTheHandlersOfThisLoad) {
    const struct {
        HostAddr site;
        Bytes bytes;
    } sites[] = {
        {kAircraftSite, stub({0xB8}, handler("inPlayersAircraftCtor"), {0xFF, 0xD0, 0x90, 0x90, 0x90, 0x90})},
        {kMotionSite, stub({0x54, 0x56, 0xB8}, handler("updateLinearMotion"),
                           {0xFF, 0xD0, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90})},
        {kDecreaseMixtureSite, stub({0xB8}, handler("decreaseFuelMix"),
                                    {0xFF, 0xD0, 0xE9, 0x83, 0x00, 0x00, 0x00, 0x90, 0x90, 0x90, 0x90, 0x90})},
        {kIncreaseMixtureSite, stub({0xB8}, handler("increaseFuelMix"), {0xFF, 0xD0, 0xEB, 0x54, 0x90, 0x90})},
        {kThrottleSite,
         stub({0x56, 0xB8}, handler("changeThrottleEvent"), {0xFF, 0xD0, 0xEB, 0x36, 0x90, 0x90, 0x90, 0x90})},
        {kMaxPowerCave, stub({0xB8}, handler("engageMaxPower"), {0xFF, 0xD0, 0xC3})},
        {0x4178C7, {0x6A, 0x01, 0xBA, 0x20, 0x4E, 0x56, 0x00, 0xB9, 0x02, 0x01, 0x10, 0xFF, 0xE8, 0x88, 0x6F, 0x03,
                    0x00, 0xEB, 0x3C}},
        {0x46F77F, {0x6A, 0x00, 0xBA, 0x84, 0x00, 0x00, 0x00, 0x68, 0x02, 0x01, 0x10, 0xFF, 0xB9, 0x00, 0x60, 0x00,
                    0x01, 0x6A, 0x30, 0xE8, 0x39, 0x07, 0x03, 0x00}},
    };
    for (const auto& s : sites) {
        EXPECT_EQ(siteBytes(s.site, s.bytes.size()), s.bytes) << "site 0x" << std::hex << s.site;
        // Written through WriteProcessMemory, which leaves the code pages as
        // the host has them: read and execute only.
        MEMORY_BASIC_INFORMATION info{};
        ASSERT_NE(VirtualQuery(reinterpret_cast<void*>(std::uintptr_t{s.site}), &info, sizeof info), 0u);
        EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_EXECUTE_READ)) << "site 0x" << std::hex << s.site;
    }
    // The continuations are the stand-in's own returns, left alone.
    for (HostAddr continuation :
         {kAircraftContinuation, kMotionContinuation, kMixtureKeysContinuation, kThrottleContinuation})
        EXPECT_EQ(hostRead<std::uint8_t>(continuation), 0xC3);
}

TEST_P(PatchedSites, EachSiteRunsItsHandlerAtEveryStackAlignment) {
    float& airMix = variable<float>("air_mix");
    float& throttle = variable<float>("THR");
    float& fuelMix = variable<float>("fuel_mix");
    std::int32_t& maxPowerOn = variable<std::int32_t>("maxPowerOn");
    float& playerAltitude = variable<float>("player_altitude");
    constexpr HostAddr kUnusedEsi = 0x5E5E5E5E;
    std::set<std::uint32_t> alignments;
    std::uint32_t siteEsp = 0;

    for (std::uint32_t misalignment : kMisalignments) {
        SCOPED_TRACE(testing::Message() << "misalignment " << misalignment);

        // Creation of the player's aircraft: full levers, the host's result.
        airMix = throttle = fuelMix = 0.0f;
        hostWrite<float>(kHostThrottleAux, 1.0f);
        EXPECT_EQ(enterSite(kAircraftSite, kUnusedEsi, misalignment, 0, 0, &siteEsp), 0x0C000000u);
        alignments.insert(siteEsp % 16);
        EXPECT_EQ(airMix, 10.0f);
        EXPECT_EQ(throttle, 100.0f);
        EXPECT_EQ(fuelMix, 4.5f);
        EXPECT_EQ(hostRead<float>(kHostThrottleAux), 0.0f);

        // A throttle event, the inputEvent in ESI.
        hostWrite<float>(kHostThrottleAxis, 0.0f);
        setThrottleEventAxis(0.25f);
        enterSite(kThrottleSite, kInputEvent, misalignment);
        EXPECT_EQ(airMix, 7.5f);
        EXPECT_EQ(throttle, 75.0f);
        EXPECT_EQ(hostRead<float>(kHostThrottleAxis), 0.25f);

        // The mixture keys.
        fuelMix = 4.5f;
        enterSite(kDecreaseMixtureSite, kUnusedEsi, misalignment);
        EXPECT_FLOAT_EQ(fuelMix, 4.4f);
        enterSite(kIncreaseMixtureSite, kUnusedEsi, misalignment);
        EXPECT_FLOAT_EQ(fuelMix, 4.5f);

        // The max-power command, called as the host's dispatcher calls a handler.
        maxPowerOn = 0;
        enterSite(kMaxPowerCave, kUnusedEsi, misalignment);
        EXPECT_EQ(maxPowerOn, 1);
        EXPECT_EQ(airMix, 11.0f);
        EXPECT_EQ(throttle, 110.0f);

        // A motion step: the motionContext in ESI, time step and height in
        // the host's frame on the stack.
        setBody(1000.0f, -2000.0f, 0.0f);
        setPlayerAltitude(1234.0f);
        enterSite(kMotionSite, kMotionContext, misalignment, 0.5f, 1000.0f);
        const double drift = 20 * kFeetPerSecondPerKnot * 0.5;
        EXPECT_FLOAT_EQ(bodyVerticalAccel(), -32.174f);
        EXPECT_NEAR(bodyX() - 1000.0, drift * std::sin(3.14159265358979 / 6), 1e-4);
        EXPECT_NEAR(bodyY() + 2000.0, drift * std::cos(3.14159265358979 / 6), 1e-4);
        EXPECT_EQ(playerAltitude, 1234.0f);
    }
    EXPECT_EQ(alignments, (std::set<std::uint32_t>{0, 4, 8, 12}));
}

INSTANTIATE_TEST_SUITE_P(Loads, PatchedSites, testing::Values(Placement::Preferred, Placement::Elsewhere),
                         [](const auto& info) {
                             return info.param == Placement::Preferred ? "AtPreferredBase" : "AwayFromPreferredBase";
                         });

}  // namespace
