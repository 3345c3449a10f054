// The order of start-up's settings reads and install steps, and the guard
// that keeps it out of a process that is not the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/startup.h"
#include "core/state.h"
#include "host/addresses.h"
#include "standin/recorder.h"
#include "support/host_space.h"

namespace {

// "read Section.Key" and "step name", in the order they happened.
std::vector<std::string> readsAndSteps() {
    std::vector<std::string> out;
    for (const PlatformEvent& e : platformEvents()) {
        if (e.kind == PlatformEvent::ProfileRead) out.push_back("read " + e.name);
        if (e.kind == PlatformEvent::Step) out.push_back("step " + e.name);
    }
    return out;
}

std::vector<std::string> startUpWith(const char* ini) {
    resetHostSpace();
    writeSettingsFile(ini);
    initializePlugin();
    writeSettingsFile("");
    return readsAndSteps();
}

TEST(StartUpOrder, DefaultsInstallEveryGroupButTheRearmTime) {
    const std::vector<std::string> expected = {
        "step installAircraftHook",
        "read System.Info",       "step installInfoLinePatch",
        "read Gun.Unjam",         "step installUnjamHook",
        "read Gun.TamrixDT",
        "read Gun.Tamrix",        "step installRearmPatch",
        "read Wind.Velocity",     "read Wind.Angle",
        "step installMotionHook",
        "read Engine.Type",
        "step installMixtureKeyHooks", "step installThrottleHook",
        "read Engine.A",          "read Engine.B",
        "read System.NoLandFM",   "step installLandingPatch",
        "read System.DateDir",    "step installFileRouting", "step installCampaignStartPatches",
        "step setDefaultCampaignDay",
        "read System.ExtraSQs",   "step installExtraSquadronPatches",
        "read System.FrontGuns",  "step installFrontGunPatches",
        "read Engine.Damage",     "read Engine.Chances",
        "read Engine.Temperature", "read Engine.Pressure",
        "step installMaxPowerKey",
    };
    EXPECT_EQ(startUpWith(""), expected);
}

TEST(StartUpOrder, SwitchedOffGroupsAreSkippedAndTheirReadsStay) {
    const std::vector<std::string> expected = {
        "step installAircraftHook",
        "read System.Info",
        "read Gun.Unjam",
        "read Gun.TamrixDT",      "step installRearmTimePatch",
        "read Gun.Tamrix",
        "read Wind.Velocity",     "read Wind.Angle",
        "step installMotionHook",
        "read Engine.Type",
        "step installMixtureKeyHooks", "step installThrottleHook",
        "read Engine.A",          "read Engine.B",
        "read System.NoLandFM",
        "read System.DateDir",
        "read System.ExtraSQs",
        "read System.FrontGuns",
        "read Engine.Damage",     // with wear off, Chances is not read
        "read Engine.Temperature", "read Engine.Pressure",
        "step installMaxPowerKey",
    };
    EXPECT_EQ(startUpWith("[System]\nInfo=0\nNoLandFM=0\nDateDir=0\nExtraSQs=0\nFrontGuns=0\n"
                          "[Gun]\nUnjam=0\nTamrix=0\nTamrixDT=30\n[Engine]\nDamage=0\n"),
              expected);
}

TEST(StartUpOrder, EveryReadNamesTheSettingsFileInTheCurrentDirectory) {
    startUpWith("[Engine]\nDamage=1\n");
    int reads = 0;
    for (const PlatformEvent& e : platformEvents()) {
        if (e.kind != PlatformEvent::ProfileRead) continue;
        ++reads;
        EXPECT_EQ(e.file, ".\\Tamrix.ini") << e.name;
    }
    EXPECT_EQ(reads, 17);
}

// Process attach runs start-up, then reads Log and Reload after every other setting
// and the last step; its report then asks each read once more, in the same
// order, with another default, to tell the file's values from defaults.
TEST(StartUpOrder, LogAndReloadAreReadLastAndTheReportAsksEveryReadAgain) {
    resetHostSpace();
    writeSettingsFile("[Engine]\nDamage=0\n");
    initializePlugin();
    const std::vector<std::string> startUp = readsAndSteps();
    resetHostSpace();
    startPlugin();
    writeSettingsFile("");
    const std::vector<std::string> attach = readsAndSteps();
    ASSERT_GT(attach.size(), startUp.size());
    EXPECT_EQ(std::vector<std::string>(attach.begin(), attach.begin() + startUp.size()), startUp);
    std::vector<std::string> reads;
    for (const std::string& e : startUp)
        if (e.rfind("read ", 0) == 0) reads.push_back(e);
    reads.push_back("read System.Log");
    reads.push_back("read System.Reload");
    std::vector<std::string> expected = {"read System.Log", "read System.Reload"};
    expected.insert(expected.end(), reads.begin(), reads.end());
    EXPECT_EQ(std::vector<std::string>(attach.begin() + startUp.size(), attach.end()), expected);
}

// A process whose main module is not the host image gets its settings read
// but nothing written into its memory.
TEST(StartUpGuard, OtherProcessesAreLeftUnwritten) {
    struct Image {
        const char* what;
        MainImage image;
    };
    const Image others[] = {
        {"other base", {0x10000000, 0x14C, 0x600000}},
        {"other machine", {kHostImageBase, 0x8664, 0x600000}},
        {"image too small", {kHostImageBase, 0x14C, kHostWritesEnd - kHostImageBase - 1}},
        {"unknown", {0, 0, 0}},
    };
    for (const Image& other : others) {
        resetHostSpace();
        setStandinMainImage(other.image);
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, 777);
        writeSettingsFile("[Engine]\nType=4\n[Gun]\nTamrixDT=30\n");
        initializePlugin();
        writeSettingsFile("");
        for (const PlatformEvent& e : platformEvents()) {
            EXPECT_NE(e.kind, PlatformEvent::Write) << other.what << ": write at 0x" << std::hex << e.addr;
        }
        EXPECT_EQ(hostRead<std::int32_t>(kHostDefaultCampaignDay), 777) << other.what;
        EXPECT_EQ(engine_type, 4u) << other.what;
        EXPECT_EQ(seaLevelPressure, 101324.7265625f) << other.what;
    }

    resetHostSpace();  // and the smallest image that fits is written
    setStandinMainImage({kHostImageBase, 0x14C, kHostWritesEnd - kHostImageBase});
    initializePlugin();
    EXPECT_EQ(hostRead<std::int32_t>(kHostDefaultCampaignDay), 2421775);
}

}  // namespace
