// The file-routing group as start-up installs it: the scan, then the two
// import slots, unflushed, whether or not a date directory was found.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/exports.h"
#include "core/startup.h"
#include "core/state.h"
#include "host/addresses.h"
#include "standin/files.h"
#include "standin/recorder.h"
#include "support/host_space.h"

namespace {

template <class Fn>
std::uint32_t low32(Fn* fn) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(fn));
}

std::vector<std::uint8_t> bytesOf(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// The events from the step installFileRouting up to the next step.
std::vector<PlatformEvent> routingStep() {
    std::vector<PlatformEvent> out;
    bool inside = false;
    for (const PlatformEvent& e : platformEvents()) {
        if (e.kind == PlatformEvent::Step) inside = e.name == "installFileRouting";
        else if (inside) out.push_back(e);
    }
    return out;
}

bool listed() {
    for (const StandinFileCall& call : standinFileCalls())
        if (call.kind == StandinFileCall::ListFirst) return true;
    return false;
}

void startUp(const char* settings, bool withDateDirectories) {
    resetHostSpace();
    clearStandinFiles();
    if (withDateDirectories) {
        addListedEntry(".", 0x10);
        addListedEntry("180601", 0x10);
    }
    hostWrite<std::uint32_t>(kHostFindFirstFileSlot, 0x7B001111);
    hostWrite<std::uint32_t>(kHostCreateFileSlot, 0x7B002222);
    writeSettingsFile(settings);
    initializePlugin();
    writeSettingsFile("");
}

TEST(FileRoutingPatch, ScansThenPointsBothSlotsAtTheRoutedFunctions) {
    for (bool withDateDirectories : {true, false}) {
        SCOPED_TRACE(withDateDirectories ? "with date directories" : "without a directory date");
        startUp("", withDateDirectories);
        EXPECT_TRUE(listed());
        EXPECT_EQ(dateDirCount, withDateDirectories ? 1u : 0u);
        const std::vector<PlatformEvent> events = routingStep();
        ASSERT_EQ(events.size(), 2u);  // two writes, no flush
        EXPECT_EQ(events[0].kind, PlatformEvent::Write);
        EXPECT_EQ(events[0].addr, kHostFindFirstFileSlot);
        EXPECT_EQ(events[0].bytes, bytesOf(low32(&RoutedFindFirstFileA)));
        EXPECT_EQ(events[1].kind, PlatformEvent::Write);
        EXPECT_EQ(events[1].addr, kHostCreateFileSlot);
        EXPECT_EQ(events[1].bytes, bytesOf(low32(&RoutedCreateFileA)));
        EXPECT_EQ(hostRead<std::uint32_t>(kHostFindFirstFileSlot), low32(&RoutedFindFirstFileA));
        EXPECT_EQ(hostRead<std::uint32_t>(kHostCreateFileSlot), low32(&RoutedCreateFileA));
    }
}

TEST(FileRoutingPatch, DateDirOffNeitherScansNorWritesTheSlots) {
    startUp("[System]\nDateDir=0\n", true);
    EXPECT_FALSE(listed());
    EXPECT_EQ(dateDirCount, 0u);
    EXPECT_EQ(hostRead<std::uint32_t>(kHostFindFirstFileSlot), 0x7B001111u);
    EXPECT_EQ(hostRead<std::uint32_t>(kHostCreateFileSlot), 0x7B002222u);
}

}  // namespace
