// Every write and flush that start-up makes, in order, for each setting that
// switches a patch group, against a golden list written out by hand: the
// sites, bytes and flush rules of every group, in start-up order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/exports.h"
#include "core/startup.h"
#include "core/state.h"
#include "host/addresses.h"
#include "standin/recorder.h"
#include "support/host_space.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kNoFlush = 0;

struct GoldenWrite {
    HostAddr addr;
    Bytes bytes;
    HostAddr flushAddr;       // when flushLength is not kNoFlush
    std::uint32_t flushLength;
};

template <class T>
HostAddr low32(T* item) {
    return static_cast<HostAddr>(reinterpret_cast<std::uintptr_t>(item));
}

Bytes le32(HostAddr value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A write followed by a flush of exactly its bytes.
GoldenWrite flushed(HostAddr addr, Bytes bytes) {
    const auto length = static_cast<std::uint32_t>(bytes.size());
    return {addr, std::move(bytes), addr, length};
}
GoldenWrite unflushed(HostAddr addr, Bytes bytes) { return {addr, std::move(bytes), 0, kNoFlush}; }

struct Switches {
    bool info = true, unjam = true, rearm = true, landing = true, dateDir = true, extraSquadrons = true,
         frontGuns = true;
    std::uint32_t rearmSeconds = 10;
};

std::vector<GoldenWrite> goldenList(const Switches& s) {
    std::vector<GoldenWrite> list;
    auto add = [&list](std::initializer_list<GoldenWrite> group) { list.insert(list.end(), group); };

    add({flushed(0x491FD9, cat({{0xB8}, le32(low32(&inPlayersAircraftCtor)), {0xFF, 0xD0, 0x90, 0x90, 0x90, 0x90}}))});
    if (s.info) {
        add({flushed(0x4664CD, {0xE9, 0x1B, 0xE9, 0x0F, 0x00}),
             flushed(0x564DED, cat({{0x51, 0xB8}, le32(low32(&displayInfo)), {0xFF, 0xD0, 0xE9, 0xD8, 0x16, 0xF0, 0xFF}})),
             flushed(0x4664F5, cat({{0x8D, 0x4C, 0x24, 0x14, 0x68}, le32(low32(&info_display[0]))})),
             flushed(0x4664C1, {0xC7, 0x44, 0x24, 0x2C, 0x00, 0x00, 0x00, 0x00})});
    }
    if (s.unjam) {
        add({flushed(0x5078A7, cat({{0x8B, 0x46, 0x3C, 0x50, 0xA1, 0xB8, 0x91, 0x5A, 0x00, 0x50, 0xB8},
                                    le32(low32(&shouldUnjam)),
                                    {0xFF, 0xD0, 0x85, 0xC0, 0x74, 0x32, 0xEB, 0x29}}))});
    }
    if (s.rearmSeconds == 30) add({flushed(0x507AD2, {0xC7, 0x46, 0x68, 0x00, 0x00, 0xF0, 0x41})});
    if (s.rearmSeconds == 0) add({flushed(0x507AD2, {0xC7, 0x46, 0x68, 0x00, 0x00, 0x00, 0x00})});
    if (s.rearm) {
        add({flushed(0x50798D, {0xE9, 0x68, 0xD4, 0x05, 0x00, 0x90, 0x90, 0x90, 0x90, 0x90}),
             flushed(0x564DFA, {0xA1, 0xB8, 0x91, 0x5A, 0x00, 0x85, 0xC0, 0x0F, 0x84, 0x90, 0x2B, 0xFA, 0xFF, 0xD9, 0x46,
                                0x68, 0xD8, 0x64, 0x24, 0x14, 0xD9, 0x5E, 0x68, 0xE9, 0x81, 0x2B, 0xFA, 0xFF, 0x90})});
    }
    add({flushed(0x4068C2, cat({{0x54, 0x56, 0xB8}, le32(low32(&updateLinearMotion)),
                                {0xFF, 0xD0, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90}})),
         flushed(0x4037D6, cat({{0xB8}, le32(low32(&decreaseFuelMix)),
                                {0xFF, 0xD0, 0xE9, 0x83, 0x00, 0x00, 0x00, 0x90, 0x90, 0x90, 0x90, 0x90}})),
         flushed(0x403808, cat({{0xB8}, le32(low32(&increaseFuelMix)), {0xFF, 0xD0, 0xEB, 0x54, 0x90, 0x90}})),
         flushed(0x49368A, cat({{0x56, 0xB8}, le32(low32(&changeThrottleEvent)),
                                {0xFF, 0xD0, 0xEB, 0x36, 0x90, 0x90, 0x90, 0x90}}))});
    if (s.landing) add({{0x4AC3EF, {0x00}, 0x4AC3EE, 4}, {0x403633, {0x00}, 0x403632, 4}});
    if (s.dateDir) {
        const Bytes s1 = {0xBD, 0x03, 0x00, 0x00, 0x00, 0xBF, 0x7D, 0x07, 0x00, 0x00};
        const Bytes s2 = {0xBD, 0x08, 0x00, 0x00, 0x00, 0xBF, 0x7B, 0x07, 0x00, 0x00};
        const Bytes s3 = {0xBD, 0x02, 0x00, 0x00, 0x00, 0xBF, 0x7E, 0x07, 0x00, 0x00};
        add({unflushed(0x897524, le32(low32(&RoutedFindFirstFileA))),
             unflushed(0x89753C, le32(low32(&RoutedCreateFileA))),
             unflushed(0x4479DA, s1), unflushed(0x4479E6, s2), unflushed(0x4479FC, s1), unflushed(0x447A08, s2),
             unflushed(0x447A1E, s1), unflushed(0x447A2A, s2), unflushed(0x447A40, s3), unflushed(0x447A4C, s3),
             unflushed(0x44880E, {0x83, 0xFA, 0x04})});
    }
    if (s.extraSquadrons) {
        add({flushed(0x4478B7, Bytes(8, 0x90)), flushed(0x45254C, Bytes(2, 0x90)), flushed(0x45B342, Bytes(6, 0x90)),
             flushed(0x460EEE, {0xEB, 0x6B}), flushed(0x46C2E6, {0x77, 0x15})});
    }
    if (s.frontGuns) add({flushed(0x492AD4, {0xE9, 0x01, 0xFE, 0xFF, 0xFF}), flushed(0x492A5F, {0x0F, 0x84, 0x75, 0xFE, 0xFF, 0xFF})});
    add({flushed(0x564E20, cat({{0xB8}, le32(low32(&engageMaxPower)), {0xFF, 0xD0, 0xC3}})),
         flushed(0x4178C7, {0x6A, 0x01, 0xBA, 0x20, 0x4E, 0x56, 0x00, 0xB9, 0x02, 0x01, 0x10, 0xFF, 0xE8, 0x88, 0x6F,
                            0x03, 0x00, 0xEB, 0x3C}),
         flushed(0x46F77F, {0x6A, 0x00, 0xBA, 0x84, 0x00, 0x00, 0x00, 0x68, 0x02, 0x01, 0x10, 0xFF, 0xB9, 0x00, 0x60,
                            0x00, 0x01, 0x6A, 0x30, 0xE8, 0x39, 0x07, 0x03, 0x00})});
    return list;
}

struct StartUpCase {
    const char* name;
    const char* ini;
    Switches switches;
};

const StartUpCase kCases[] = {
    {"Defaults", "", {}},
    {"InfoOff", "[System]\nInfo=0\n", {.info = false}},
    {"UnjamOff", "[Gun]\nUnjam=0\n", {.unjam = false}},
    {"TamrixOff", "[Gun]\nTamrix=0\n", {.rearm = false}},
    {"NoLandFMOff", "[System]\nNoLandFM=0\n", {.landing = false}},
    {"DateDirOff", "[System]\nDateDir=0\n", {.dateDir = false}},
    {"DateDirOnWithoutDateDirectory", "[System]\nDateDir=1\n", {}},
    {"ExtraSQsOff", "[System]\nExtraSQs=0\n", {.extraSquadrons = false}},
    {"FrontGunsOff", "[System]\nFrontGuns=0\n", {.frontGuns = false}},
    {"TamrixDT10", "[Gun]\nTamrixDT=10\n", {.rearmSeconds = 10}},
    {"TamrixDT30", "[Gun]\nTamrixDT=30\n", {.rearmSeconds = 30}},
    {"TamrixDT0", "[Gun]\nTamrixDT=0\n", {.rearmSeconds = 0}},
    {"AllOff",
     "[System]\nInfo=0\nNoLandFM=0\nDateDir=0\nExtraSQs=0\nFrontGuns=0\n[Gun]\nUnjam=0\nTamrix=0\n",
     {.info = false, .unjam = false, .rearm = false, .landing = false, .dateDir = false, .extraSquadrons = false,
      .frontGuns = false}},
};

class StartUpWrites : public testing::TestWithParam<StartUpCase> {};

TEST_P(StartUpWrites, MatchTheGoldenList) {
    const StartUpCase& c = GetParam();
    resetHostSpace();
    writeSettingsFile(c.ini);
    initializePlugin();
    writeSettingsFile("");

    const std::vector<GoldenWrite> golden = goldenList(c.switches);
    std::size_t at = 0;
    const std::vector<PlatformEvent>& events = platformEvents();
    std::vector<const PlatformEvent*> writesAndFlushes;
    for (const PlatformEvent& e : events)
        if (e.kind == PlatformEvent::Write || e.kind == PlatformEvent::Flush) writesAndFlushes.push_back(&e);

    for (const GoldenWrite& g : golden) {
        SCOPED_TRACE(testing::Message() << "golden write at 0x" << std::hex << g.addr);
        ASSERT_LT(at, writesAndFlushes.size()) << "start-up stopped short";
        const PlatformEvent& w = *writesAndFlushes[at++];
        EXPECT_EQ(w.kind, PlatformEvent::Write);
        EXPECT_EQ(w.addr, g.addr) << std::hex << "0x" << w.addr;
        EXPECT_EQ(w.length, g.bytes.size());
        EXPECT_EQ(w.bytes, g.bytes);
        if (g.flushLength == kNoFlush) continue;
        ASSERT_LT(at, writesAndFlushes.size()) << "no flush";
        const PlatformEvent& f = *writesAndFlushes[at++];
        EXPECT_EQ(f.kind, PlatformEvent::Flush);
        EXPECT_EQ(f.addr, g.flushAddr);
        EXPECT_EQ(f.length, g.flushLength);
    }
    EXPECT_EQ(at, writesAndFlushes.size()) << "start-up wrote or flushed more than the golden list";
    EXPECT_EQ(hostRead<std::int32_t>(kHostDefaultCampaignDay), c.switches.dateDir ? 2421775 : 0);
}

INSTANTIATE_TEST_SUITE_P(Settings, StartUpWrites, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
