// The always-installed patch groups as start-up writes them, seen through the
// recording writer: sites, bytes, flushes and the steps they belong to.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/exports.h"
#include "core/startup.h"
#include "standin/fake_host.h"
#include "standin/recorder.h"
#include "support/host_space.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The low 32 bits of a function's address, as a host address.
template <class Fn>
HostAddr low32(Fn* fn) {
    return static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(fn));
}

// Bytes with a handler address spliced in little-endian between two runs.
Bytes stub(Bytes before, HostAddr handler, const Bytes& after) {
    for (int i = 0; i < 4; ++i) before.push_back(static_cast<std::uint8_t>(handler >> (8 * i)));
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

struct ExpectedWrite {
    HostAddr addr;
    Bytes bytes;
};

struct ExpectedGroup {
    const char* step;
    const char* afterRead;   // the settings read the step follows, or null for none before it
    const char* beforeRead;  // the settings read that follows the step, or null for none after it
    std::vector<ExpectedWrite> writes;
};

std::vector<ExpectedGroup> expectedGroups() {
    return {
        {"installAircraftHook", nullptr, "System.Info",
         {{0x491FD9, stub({0xB8}, low32(&inPlayersAircraftCtor), {0xFF, 0xD0, 0x90, 0x90, 0x90, 0x90})}}},
        {"installMotionHook", "Wind.Angle", "Engine.Type",
         {{0x4068C2, stub({0x54, 0x56, 0xB8}, low32(&updateLinearMotion),
                          {0xFF, 0xD0, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90})}}},
        {"installMixtureKeyHooks", "Engine.Type", "Engine.A",
         {{0x4037D6, stub({0xB8}, low32(&decreaseFuelMix),
                          {0xFF, 0xD0, 0xE9, 0x83, 0x00, 0x00, 0x00, 0x90, 0x90, 0x90, 0x90, 0x90})},
          {0x403808, stub({0xB8}, low32(&increaseFuelMix), {0xFF, 0xD0, 0xEB, 0x54, 0x90, 0x90})}}},
        {"installThrottleHook", "Engine.Type", "Engine.A",
         {{0x49368A, stub({0x56, 0xB8}, low32(&changeThrottleEvent), {0xFF, 0xD0, 0xEB, 0x36, 0x90, 0x90, 0x90, 0x90})}}},
        {"installMaxPowerKey", "Engine.Pressure", nullptr,
         {{0x564E20, stub({0xB8}, low32(&engageMaxPower), {0xFF, 0xD0, 0xC3})},
          {0x4178C7, {0x6A, 0x01, 0xBA, 0x20, 0x4E, 0x56, 0x00, 0xB9, 0x02, 0x01, 0x10, 0xFF, 0xE8, 0x88, 0x6F, 0x03,
                      0x00, 0xEB, 0x3C}},
          {0x46F77F, {0x6A, 0x00, 0xBA, 0x84, 0x00, 0x00, 0x00, 0x68, 0x02, 0x01, 0x10, 0xFF, 0xB9, 0x00, 0x60, 0x00,
                      0x01, 0x6A, 0x30, 0xE8, 0x39, 0x07, 0x03, 0x00}}}},
    };
}

bool isStep(const PlatformEvent& e, const char* name) {
    return e.kind == PlatformEvent::Step && (e.name == name || e.name == std::string(name) + "()");
}

long indexOf(const std::vector<PlatformEvent>& events, PlatformEvent::Kind kind, const char* name) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (kind == PlatformEvent::Step ? isStep(events[i], name) : events[i].kind == kind && events[i].name == name)
            return static_cast<long>(i);
    }
    return -1;
}

Bytes hostBytes(HostAddr addr, std::uint32_t length) {
    const std::uint8_t* p = fakeHostBytes(addr, length);
    return p ? Bytes(p, p + length) : Bytes{};
}

void startWithoutSettings(int failingWrite = -1) {
    resetHostSpace();
    writeSettingsFile("");
    failPlatformWrite(failingWrite);
    initializePlugin();
}

TEST(AlwaysInstalledPatches, StartUpWritesEachGroupAtItsStepAndFlushesWhatItWrote) {
    startWithoutSettings();
    const std::vector<PlatformEvent>& events = platformEvents();

    for (const ExpectedGroup& group : expectedGroups()) {
        SCOPED_TRACE(group.step);
        const long step = indexOf(events, PlatformEvent::Step, group.step);
        ASSERT_GE(step, 0) << "step not traced";
        if (group.afterRead) {
            EXPECT_LT(indexOf(events, PlatformEvent::ProfileRead, group.afterRead), step);
        }
        if (group.beforeRead) {
            EXPECT_GT(indexOf(events, PlatformEvent::ProfileRead, group.beforeRead), step);
        }
        // The first group of all has no step or read before it, the last none after it.
        for (std::size_t i = 0; i < events.size(); ++i) {
            const bool before = i < static_cast<std::size_t>(step);
            const bool after = i > static_cast<std::size_t>(step);
            if ((!group.afterRead && before) || (!group.beforeRead && after)) {
                EXPECT_NE(events[i].kind, PlatformEvent::Step) << events[i].name;
                EXPECT_NE(events[i].kind, PlatformEvent::ProfileRead) << events[i].name;
            }
        }

        std::size_t at = static_cast<std::size_t>(step) + 1;
        for (const ExpectedWrite& write : group.writes) {
            SCOPED_TRACE(testing::Message() << "write at 0x" << std::hex << write.addr);
            ASSERT_LT(at + 1, events.size());
            const PlatformEvent& w = events[at];
            const PlatformEvent& f = events[at + 1];
            EXPECT_EQ(w.kind, PlatformEvent::Write);
            EXPECT_EQ(w.addr, write.addr);
            EXPECT_EQ(w.length, write.bytes.size());
            EXPECT_EQ(w.bytes, write.bytes);
            EXPECT_EQ(f.kind, PlatformEvent::Flush);
            EXPECT_EQ(f.addr, write.addr);
            EXPECT_EQ(f.length, write.bytes.size());
            EXPECT_EQ(hostBytes(write.addr, static_cast<std::uint32_t>(write.bytes.size())), write.bytes);
            at += 2;
        }
        // Nothing else is written or flushed within the step.
        if (at < events.size()) {
            EXPECT_NE(events[at].kind, PlatformEvent::Write);
            EXPECT_NE(events[at].kind, PlatformEvent::Flush);
        }
    }
}

// Every write of start-up in turn reports failure: that write leaves its site
// as it was, and every other event and byte comes out as in a clean start.
TEST(AlwaysInstalledPatches, AFailingWriteLeavesOutThatPatchAlone) {
    startWithoutSettings();
    const std::vector<PlatformEvent> clean = platformEvents();
    std::vector<std::size_t> writes;
    for (std::size_t i = 0; i < clean.size(); ++i)
        if (clean[i].kind == PlatformEvent::Write) writes.push_back(i);
    ASSERT_GE(writes.size(), 8u);

    for (std::size_t failing = 0; failing < writes.size(); ++failing) {
        SCOPED_TRACE(testing::Message() << "failing write " << failing << " at 0x" << std::hex
                                        << clean[writes[failing]].addr);
        startWithoutSettings(static_cast<int>(failing));
        const std::vector<PlatformEvent>& events = platformEvents();
        ASSERT_EQ(events.size(), clean.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].kind, clean[i].kind) << i;
            EXPECT_EQ(events[i].name, clean[i].name) << i;
            EXPECT_EQ(events[i].addr, clean[i].addr) << i;
            EXPECT_EQ(events[i].length, clean[i].length) << i;
            EXPECT_EQ(events[i].bytes, clean[i].bytes) << i;
            EXPECT_EQ(events[i].succeeded, i != writes[failing]) << i;
        }
        for (std::size_t j = 0; j < writes.size(); ++j) {
            const PlatformEvent& w = clean[writes[j]];
            const Bytes expected = j == failing ? Bytes(w.length, 0) : w.bytes;
            EXPECT_EQ(hostBytes(w.addr, w.length), expected) << "site 0x" << std::hex << w.addr;
        }
    }
}

}  // namespace
