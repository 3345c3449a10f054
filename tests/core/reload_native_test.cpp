// Tamrix.ini read again while the game runs ([System] Reload=1), on the fake
// host: the watch's looks made by the test, the set taken at the next step
// as a start-up with the new file takes it, the log's lines, the info line's
// notice, files that are busy, gone or unreadable, and Reload 0 changing
// nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/exports.h"
#include "core/reload.h"
#include "core/startup.h"
#include "core/state.h"
#include "standin/recorder.h"
#include "standin/report.h"
#include "standin/settings_watch.h"
#include "support/host_space.h"
#include "support/log_lines.h"
#include "support/motion_records.h"
#include "support/player_aircraft.h"

namespace {

// What a set of settings leaves in the module's variables (no padding, so
// that the bytes compare).
struct Taken {
    double damageChance;
    std::int32_t windVelocity, windAngle;
    float windFpsSin, windFpsCos;
    std::uint32_t rotary, stationary, engineType;
    float temperature, pressure, density;
};
static_assert(sizeof(Taken) == 48);

Taken taken() {
    return {damageChance,    windVelocity,        windAngle,   windFpsSin,          windFpsCos,      rotary_constant,
            stationary_constant, engine_type, seaLevelTemperature, seaLevelPressure, seaLevelDensity};
}

bool same(const Taken& a, const Taken& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class Reload : public testing::Test {
protected:
    void SetUp() override {
        resetHostSpace();
        resetStandinReport();
        resetStandinSettingsWatch();
        setStandinClock(5000, LocalTime{1918, 7, 1, 9, 5, 3});
    }
    void TearDown() override {
        writeSettingsFile("");
        resetStandinReport();
        resetStandinSettingsWatch();
        restoreLoadState();
    }

    // A start-up with the settings, the player's aircraft in flight, and
    // the first step, which starts the watch.
    void startFlying(const char* settings) {
        writeSettingsFile(settings);
        startPlugin();
        layOutPlayerAircraft();
        layOutBody();
        inPlayersAircraftCtor();
        step();
    }
    static void step() { updateLinearMotion(kMotionContext, kMotionFrame); }
    static void look(int times = 1) {
        for (int i = 0; i < times; ++i) lookForReload();
    }
    // What a start-up with these settings takes, the state put back after.
    static Taken startUpTaking(const char* settings) {
        writeSettingsFile(settings);
        restoreLoadState();
        initializePlugin();
        return taken();
    }
    static std::vector<std::string> reloadLines() {
        std::vector<std::string> out;
        bool after = false;
        for (const std::string& line : logLines(standinLogText())) {
            after = after || line.rfind("reload: ", 0) == 0;
            if (after) out.push_back(line);
        }
        return out;
    }
};

// Each case: the file at start-up and the one saved while flying.
struct Change {
    const char* name;
    const char* before;
    const char* after;
};

const Change kChanges[] = {
    {"Wind", "[Wind]\nVelocity=20\nAngle=30\n", "[Wind]\nVelocity=35\nAngle=200\n"},
    {"WindStops", "[Wind]\nVelocity=20\nAngle=30\n", "[Wind]\nVelocity=-5\nAngle=30\n"},
    {"EngineConstants", "[Engine]\nA=60\nB=25\n", "[Engine]\nA=71\nB=4294967295\n"},
    {"ChancesClamped", "[Engine]\nChances=20\n", "[Engine]\nChances=250\n"},
    {"WearOff", "[Engine]\nChances=20\n", "[Engine]\nDamage=0\nChances=50\n"},
    {"SeaLevel", "", "[Engine]\nTemperature=-10\nPressure=720\n"},
    {"SeaLevelWithoutAir", "[Engine]\nTemperature=30\n", "[Engine]\nTemperature=-300\nPressure=0\n"},
    {"EverythingBack", "[Wind]\nVelocity=9\n[Engine]\nA=1\nB=2\nChances=3\nTemperature=4\nPressure=5\n", ""},
};

class ReloadChange : public Reload, public testing::WithParamInterface<Change> {};

// Before the step nothing of the new file is taken; after it, every value
// is the one a start-up with the new file takes, to the bit.
TEST_P(ReloadChange, TheNextStepTakesWhatAStartUpWithTheNewFileTakes) {
    const Change& change = GetParam();
    const std::string before = std::string("[System]\nReload=1\n") + change.before;
    const std::string after = std::string("[System]\nReload=1\n") + change.after;
    const Taken expectedBefore = startUpTaking(before.c_str());
    const Taken expectedAfter = startUpTaking(after.c_str());
    restoreLoadState();

    startFlying(before.c_str());
    look(2);  // the watch's first settled look: the file as start-up read it
    EXPECT_EQ(reloadAttention.load(), 0u);
    writeSettingsFile(after.c_str());
    look();  // seen once: not yet settled
    step();
    EXPECT_TRUE(same(taken(), expectedBefore));
    look();
    EXPECT_TRUE(same(taken(), expectedBefore)) << "taken before the next step";
    step();
    EXPECT_TRUE(same(taken(), expectedAfter));
    look(3);  // nothing more to take
    EXPECT_EQ(reloadAttention.load(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Changes, ReloadChange, testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reload, TheLogSaysWhatChangedAndWhatNeedsARestartAndNothingIsPatched) {
    startFlying("[System]\nReload=1\n");
    look(2);
    clearPlatformEvents();
    writeSettingsFile("[System]\nReload=1\nInfo=0\nExtraSQs=5\n[Gun]\nTamrixDT=11\n[Wind]\nVelocity=20\n"
                      "[Engine]\nType=3\nChances=250\n");
    look(2);
    step();
    EXPECT_EQ(reloadLines(),
              (std::vector<std::string>{
                  "reload: 1918-07-01 09:05:03 Tamrix.ini read again: 6 settings changed",
                  "setting: [System] Info=0 (was 1)",
                  "setting: [Gun] TamrixDT=11 (was 10)",
                  "setting: [Wind] Velocity=20 (was 0)",
                  "setting: [Engine] Type=3 (was 0)",
                  "setting: [System] ExtraSQs=5 (was 1)",
                  "setting: [Engine] Chances=100 (file: 250, taken as 100; was 20)",
                  "reload: [Engine] Type=3 is taken at the next creation of the player's aircraft",
                  "reload: [System] Info=0 needs a restart (start-up took 1); not applied",
                  "reload: [Gun] TamrixDT=11 needs a restart (start-up took 10); not applied",
              }));
    // Nothing is patched or unpatched; reads of the file are all there is.
    for (const PlatformEvent& event : platformEvents()) EXPECT_EQ(event.kind, PlatformEvent::ProfileRead);

    setHostClockMs(1000);
    displayInfo(0);
    EXPECT_EQ(std::string(info_display).substr(0, 86),
              "Tamrix.ini reloaded, engine type with the next aircraft; restart for Info, TamrixDT | ");
    setHostClockMs(1000 + kReloadNoticeMs);
    displayInfo(0);
    EXPECT_EQ(std::string(info_display).rfind("ammo:", 0), 0u) << info_display;
}

TEST_F(Reload, ANewEngineTypeWaitsForTheNextAircraft) {
    startFlying("[System]\nReload=1\n[Engine]\nType=2\n");
    look(2);
    writeSettingsFile("[System]\nReload=1\n[Engine]\nType=4\n");
    look(2);
    step();
    EXPECT_EQ(engine_type, 2u);
    step();
    EXPECT_EQ(engine_type, 2u);
    inPlayersAircraftCtor();
    EXPECT_EQ(engine_type, 4u);
    // Saved back before the next aircraft: the type in effect stays.
    writeSettingsFile("[System]\nReload=1\n[Engine]\nType=5\n");
    look(2);
    step();
    writeSettingsFile("[System]\nReload=1\n[Engine]\nType=4\n");
    look(2);
    step();
    inPlayersAircraftCtor();
    EXPECT_EQ(engine_type, 4u);
}

// The max-power ramp's constant is worked out from the chance at its first
// check; a new chance works it out again, as a start-up with it would.
TEST_F(Reload, ANewChanceWorksOutTheMaxPowerRampAgain) {
    startFlying("[System]\nReload=1\n[Engine]\nChances=20\n");
    engageMaxPower();
    setPlayerEngineOutput(100.0f);
    setHostClockMs(1000);
    step();
    EXPECT_EQ(maxPowerBaseline, 300.0 - 0.2 * 240.0);
    writeSettingsFile("[System]\nReload=1\n[Engine]\nChances=100\n");
    look(3);
    setHostClockMs(2000);
    step();
    EXPECT_EQ(maxPowerBaseline, 60.0);
}

TEST_F(Reload, WithLogZeroNothingIsWrittenAndTheSetIsStillTaken) {
    startFlying("[System]\nReload=1\nLog=0\n");
    look(2);
    writeSettingsFile("[System]\nReload=1\nLog=0\n[Engine]\nA=77\n");
    look(2);
    step();
    EXPECT_EQ(rotary_constant, 77u);
    EXPECT_EQ(standinLogText(), "");
}

// A file held open by a writer is never taken, however long it settles; one
// gone leaves the values and is said once; one put back is read again; one
// that cannot be read is said once and tried again.
TEST_F(Reload, BusyGoneAndUnreadableFiles) {
    startFlying("[System]\nReload=1\n[Engine]\nA=61\n");
    look(2);

    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=6\n");  // the first half of A=62
    setStandinSettingsBusy(true);
    look(30);
    step();
    EXPECT_EQ(rotary_constant, 61u);
    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=62\n");
    setStandinSettingsBusy(false);
    look(2);
    step();
    EXPECT_EQ(rotary_constant, 62u);

    writeSettingsFile("");
    look(5);
    step();
    EXPECT_EQ(rotary_constant, 62u);
    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=62\n");  // back as it was
    look(2);
    step();
    setStandinSettingsError(5);
    look(5);
    setStandinSettingsError(0);
    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=63\n");
    look(2);
    step();
    EXPECT_EQ(rotary_constant, 63u);

    std::vector<std::string> said;
    for (const std::string& line : linesStarting(reloadLines(), "reload: ")) said.push_back(line.substr(28));
    EXPECT_EQ(said, (std::vector<std::string>{
                        "Tamrix.ini is held open by another program: it is read again once that lets it go",
                        "Tamrix.ini read again: 1 setting changed",
                        "Tamrix.ini is gone (deleted or renamed away): the settings stay as they are until it is back",
                        "Tamrix.ini read again: 0 settings changed",
                        "Tamrix.ini cannot be read (error 5): it is tried again",
                        "Tamrix.ini read again: 1 setting changed",
                    }));
}

// A file that changes between two looks is taken only once two looks agree.
TEST_F(Reload, OnlyASettledFileIsTaken) {
    startFlying("[System]\nReload=1\n[Engine]\nA=61\n");
    look(2);
    for (int a = 70; a < 80; ++a) {
        writeSettingsFile(("[System]\nReload=1\n[Engine]\nA=" + std::to_string(a) + "\n").c_str());
        look();
        step();
        EXPECT_EQ(rotary_constant, 61u);
    }
    look();
    step();
    EXPECT_EQ(rotary_constant, 79u);
}

// Reload 0 or absent: start-up writes and reads as it always did, save the
// Reload read, and no hook starts a watch. Reload 1 starts none in
// start-up either: the first hook does.
TEST_F(Reload, OffChangesNothingAndOnStartsTheWatchOnlyAtTheFirstHook) {
    std::vector<std::vector<PlatformEvent>> traces;
    for (const char* settings : {"", "[System]\nReload=0\n", "[System]\nReload=1\n"}) {
        SCOPED_TRACE(settings);
        resetHostSpace();
        resetStandinSettingsWatch();
        writeSettingsFile(settings);
        clearPlatformEvents();
        startPlugin();
        traces.push_back(platformEvents());
        EXPECT_EQ(standinSettingsWatchStarts(), 0u);
        layOutPlayerAircraft();
        layOutBody();
        inPlayersAircraftCtor();
        step();
        displayInfo(0);
        EXPECT_EQ(standinSettingsWatchStarts(), settings[0] != '\0' && settings[16] == '1' ? 1u : 0u);
    }
    for (const std::vector<PlatformEvent>& trace : traces) {
        ASSERT_EQ(trace.size(), traces[0].size());
        for (std::size_t i = 0; i < trace.size(); ++i) {
            EXPECT_EQ(trace[i].kind, traces[0][i].kind);
            EXPECT_EQ(trace[i].name, traces[0][i].name);
            EXPECT_EQ(trace[i].addr, traces[0][i].addr);
            EXPECT_EQ(trace[i].bytes, traces[0][i].bytes);
        }
    }
}

}  // namespace
