// The file-routing group as start-up installs it: the scan, then the two
// import slots, unflushed, whether or not a date directory was found; and
// the routed calls made through what the slots held before.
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
#include "standin/report.h"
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

// Start-up's patches; with report, its whole start-up, the report and the
// request log of Log 2 included.
void startUp(const char* settings, bool withDateDirectories, std::uint32_t findFirstFileSlot = 0x7B001111,
             std::uint32_t createFileSlot = 0x7B002222, bool report = false) {
    resetHostSpace();
    resetStandinReport();
    clearStandinFiles();
    if (withDateDirectories) {
        addListedEntry(".", 0x10);
        addListedEntry("180601", 0x10);
    }
    hostWrite<std::uint32_t>(kHostFindFirstFileSlot, findFirstFileSlot);
    hostWrite<std::uint32_t>(kHostCreateFileSlot, createFileSlot);
    writeSettingsFile(settings);
    if (report)
        startPlugin();
    else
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

// With every Log: the request log of Log 2 wraps the routed calls, so it
// too stays out of the slots while routing is off.
TEST(FileRoutingPatch, DateDirOffNeitherScansNorWritesTheSlots) {
    for (const char* settings :
         {"[System]\nDateDir=0\n", "[System]\nDateDir=0\nLog=0\n", "[System]\nDateDir=0\nLog=2\n"}) {
        SCOPED_TRACE(settings);
        startUp(settings, true, 0x7B001111, 0x7B002222, true);
        EXPECT_FALSE(listed());
        EXPECT_EQ(dateDirCount, 0u);
        EXPECT_EQ(hostRead<std::uint32_t>(kHostFindFirstFileSlot), 0x7B001111u);
        EXPECT_EQ(hostRead<std::uint32_t>(kHostCreateFileSlot), 0x7B002222u);
        EXPECT_FALSE(standinLogOpen()) << "no request log without routing";
    }
}

// Each routed call, the dated try and the fallback alike, goes through what
// the slot held: another plug-in's hook keeps seeing the host's calls. A
// slot that held nothing, or the routed function itself (a second start-up
// in the process), leaves the module's own import (0 here).
TEST(FileRoutingPatch, RoutedCallsGoThroughWhatTheSlotsHeld) {
    const struct {
        const char* label;
        std::uint32_t findFirstFileSlot, createFileSlot;
        std::uint32_t findFirstFileThrough, createFileThrough;
    } cases[] = {
        {"the functions the slots held", 0x7B001111, 0x7B002222, 0x7B001111, 0x7B002222},
        {"empty slots", 0, 0, 0, 0},
        {"the routed functions themselves", low32(&RoutedFindFirstFileA), low32(&RoutedCreateFileA), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        startUp("", true, c.findFirstFileSlot, c.createFileSlot);
        addStandinFile("date\\180601\\x.dat");
        lockStandinFile("date\\180601\\x.dat");
        addStandinFile("data\\x.dat");
        clearStandinFileCalls();
        int findData = 0;
        RoutedCreateFileA("data\\x.dat", 0x80000000u, 1, nullptr, 3, 0, nullptr);
        RoutedFindFirstFileA("data\\x.dat", &findData);
        std::vector<std::string> opens;
        for (const StandinFileCall& call : standinFileCalls()) {
            if (call.kind == StandinFileCall::CreateFile) {
                EXPECT_EQ(call.through, c.createFileThrough) << call.path;
            } else if (call.kind == StandinFileCall::FindFirstFile) {
                EXPECT_EQ(call.through, c.findFirstFileThrough) << call.path;
            } else {
                continue;
            }
            opens.push_back(call.path);
        }
        const std::vector<std::string> tried = {"date\\180601\\x.dat", "data\\x.dat"};
        EXPECT_EQ(opens, (std::vector<std::string>{tried[0], tried[1], tried[0], tried[1]}));
    }
}

}  // namespace
