// Each of the twelve exported functions called the way the host's stubs call
// it: its arguments pushed, the call by address. Every one removes exactly
// its own arguments and keeps EBX, ESI, EDI and EBP; computeAirDensity takes
// its record in ECX and pops nothing.
#include <windows.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "win32/stand_in_host.h"

namespace {

constexpr std::uint32_t kAnyResult = 0xA5A5A5A5u;
constexpr std::uint32_t kInvalidHandle = 0xFFFFFFFFu;

std::uint32_t addressOf(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

TEST(DllExports, EachPopsExactlyItsArgumentsAndKeepsTheHostsRegisters) {
    TamrixLoad load;
    ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(load, "[Engine]\nType=4\n", Placement::Elsewhere));
    setThrottleEventAxis(0.25f);
    setBody(0.0f, 0.0f, 0.0f);
    setMotionFrame(0.5f, 1000.0f);
    setPlayerVelocity(500.0f);
    static const char kMissingFile[] = "no-such-file.dat";
    static const char kMissingPattern[] = "no-such-*.dat";
    static WIN32_FIND_DATAA findData;

    const struct {
        const char* name;
        std::uint32_t ecx;
        std::vector<std::uint32_t> args;
        std::uint32_t result;
    } exports[] = {
        {"inPlayersAircraftCtor", 0, {}, 0x0C000000u},
        {"updateLinearMotion", 0, {kMotionContext, kMotionFrame}, kAnyResult},
        {"changeThrottleEvent", 0, {kInputEvent}, kAnyResult},
        {"engageMaxPower", 0, {}, kAnyResult},
        {"increaseFuelMix", 0, {}, kAnyResult},
        {"decreaseFuelMix", 0, {}, kAnyResult},
        {"shouldUnjam", 0, {0, std::bit_cast<std::uint32_t>(1.5f)}, 0},
        {"displayInfo", 0, {0x00ABCDEFu}, kAnyResult},
        {"RoutedCreateFileA", 0,
         {addressOf(kMissingFile), GENERIC_READ, FILE_SHARE_READ, 0, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0},
         kInvalidHandle},
        {"RoutedFindFirstFileA", 0, {addressOf(kMissingPattern), addressOf(&findData)}, kInvalidHandle},
        {"computeAirDensity", kPlayerFlightState, {}, kAnyResult},
        {"getVersion", 0, {}, 1163},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        std::uint32_t changed = ~0u;
        const std::uint32_t result = callChecked(tamrixExport(load.module, e.name), e.ecx, e.args.data(),
                                                 static_cast<std::uint32_t>(e.args.size()), &changed);
        EXPECT_EQ(changed, 0u) << "bit 0: ESP, 1: EBX, 2: ESI, 3: EDI, 4: EBP";
        if (e.result != kAnyResult) EXPECT_EQ(result, e.result);
    }
    // The calls did their work.
    EXPECT_EQ(bodyVerticalAccel(), -32.174f);
    EXPECT_EQ(*tamrixVariable<float>(load.module, "THR"), 110.0f);
    EXPECT_NE(tamrixVariable<char>(load.module, "info_display")[0], '\0');
    EXPECT_NE(playerMach(), 0.0f);
}

}  // namespace
