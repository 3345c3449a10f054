// A thread that the host starts after the load reaches DllMain with thread
// attach and detach: start-up must not run again, so the state and the
// host's bytes stay as they were, even where start-up would write them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "win32/stand_in_host.h"

namespace {

DWORD WINAPI hostThread(void*) { return 0; }

std::vector<std::uint8_t> imageBytes() {
    const auto* p = reinterpret_cast<const std::uint8_t*>(std::uintptr_t{kStandInImageStart});
    return std::vector<std::uint8_t>(p, p + (kRecordArea - kStandInImageStart));
}

TEST(DllThreads, ThreadAttachAndDetachLeaveStateAndPatchesAlone) {
    TamrixLoad load;
    ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(load, "[Engine]\nType=4\n", Placement::Preferred));
    // Values that start-up would put back: the engine type and constants, the
    // sea level, the fuel mixture, a patch site, an import slot and the
    // default campaign day.
    *tamrixVariable<std::uint32_t>(load.module, "engine_type") = 5;
    *tamrixVariable<std::uint32_t>(load.module, "rotary_constant") = 99;
    *tamrixVariable<float>(load.module, "seaLevelPressure") = 1234.5f;
    *tamrixVariable<float>(load.module, "fuel_mix") = 3.25f;
    const std::uint8_t marker[4] = {0xCC, 0xCC, 0xCC, 0xCC};
    ASSERT_TRUE(WriteProcessMemory(GetCurrentProcess(), reinterpret_cast<void*>(std::uintptr_t{kAircraftSite}),
                                   marker, sizeof marker, nullptr));
    hostWrite<std::uint32_t>(kHostCreateFileSlot, 0x11111111u);
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, 4242);
    const std::vector<std::uint8_t> before = imageBytes();

    for (int i = 0; i < 3; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, hostThread, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        // The thread is signalled after its detach notifications have run.
        ASSERT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        CloseHandle(thread);
    }

    EXPECT_EQ(*tamrixVariable<std::uint32_t>(load.module, "engine_type"), 5u);
    EXPECT_EQ(*tamrixVariable<std::uint32_t>(load.module, "rotary_constant"), 99u);
    EXPECT_EQ(*tamrixVariable<float>(load.module, "seaLevelPressure"), 1234.5f);
    EXPECT_EQ(*tamrixVariable<float>(load.module, "fuel_mix"), 3.25f);
    EXPECT_TRUE(imageBytes() == before) << "host bytes changed";
}

}  // namespace
