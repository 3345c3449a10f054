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
#include "host/records.h"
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
    // A motion step of a frame of its own: the host's clock moves on.
    static void step() {
        setHostClockMs(hostClockMs() + 10);
        updateLinearMotion(kMotionContext, kMotionFrame);
    }
    static void look(int times = 1) {
        for (int i = 0; i < times; ++i) lookForReload();
    }
    // As many looks as a change takes to be handed over.
    static void settle() { look(kReloadLooksToTake); }
    // The timed "reload:" lines, without their time.
    static std::vector<std::string> timedReloadLines() {
        std::vector<std::string> said;
        for (const std::string& line : linesStarting(reloadLines(), "reload: ")) said.push_back(line.substr(28));
        return said;
    }
    static bool setWaiting() { return (reloadAttention.load() & kReloadSetWaiting) != 0; }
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
    settle();  // the watch's first settled look: the file as start-up read it
    EXPECT_FALSE(setWaiting());
    writeSettingsFile(after.c_str());
    look(kReloadLooksToTake - 1);  // not yet settled
    step();
    EXPECT_TRUE(same(taken(), expectedBefore));
    look();
    EXPECT_TRUE(same(taken(), expectedBefore)) << "taken before the next step";
    step();
    EXPECT_TRUE(same(taken(), expectedAfter));
    look(3 * kReloadLooksToTake);  // nothing more to take
    EXPECT_FALSE(setWaiting());
}

INSTANTIATE_TEST_SUITE_P(Changes, ReloadChange, testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reload, TheLogSaysWhatChangedAndWhatNeedsARestartAndNothingIsPatched) {
    startFlying("[System]\nReload=1\n");
    settle();
    clearPlatformEvents();
    writeSettingsFile("[System]\nReload=1\nInfo=0\nExtraSQs=5\n[Gun]\nTamrixDT=11\n[Wind]\nVelocity=20\n"
                      "[Engine]\nType=3\nChances=250\n");
    settle();
    step();
    EXPECT_EQ(reloadLines(),
              (std::vector<std::string>{
                  "reload: 1918-07-01 09:05:03 Tamrix.ini read again: 3 settings changed, 2 not applied until a "
                  "restart",
                  "setting: [Wind] Velocity=20 (was 0)",
                  "setting: [Engine] Type=3 (was 0)",
                  "setting: [Engine] Chances=100 (file: 250, taken as 100; was 20)",
                  "reload: [Engine] Type=3 is taken at the next creation of the player's aircraft",
                  "reload: [System] Info=0 needs a restart (start-up took 1); not applied",
                  "reload: [Gun] TamrixDT=11 needs a restart (start-up took 10); not applied",
                  "reload: [System] ExtraSQs=5 installs what start-up's 1 did: no restart needed for it",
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
    settle();
    writeSettingsFile("[System]\nReload=1\n[Engine]\nType=4\n");
    settle();
    step();
    EXPECT_EQ(engine_type, 2u);
    step();
    EXPECT_EQ(engine_type, 2u);
    inPlayersAircraftCtor();
    EXPECT_EQ(engine_type, 4u);
    // Saved back before the next aircraft: the type in effect stays.
    writeSettingsFile("[System]\nReload=1\n[Engine]\nType=5\n");
    settle();
    step();
    writeSettingsFile("[System]\nReload=1\n[Engine]\nType=4\n");
    settle();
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
    settle();
    setHostClockMs(2000);
    step();
    EXPECT_EQ(maxPowerBaseline, 60.0);
}

TEST_F(Reload, WithLogZeroNothingIsWrittenAndTheSetIsStillTaken) {
    startFlying("[System]\nReload=1\nLog=0\n");
    settle();
    writeSettingsFile("[System]\nReload=1\nLog=0\n[Engine]\nA=77\n");
    settle();
    step();
    EXPECT_EQ(rotary_constant, 77u);
    EXPECT_EQ(standinLogText(), "");
}

// A file held open by a writer is never taken, however long it settles; one
// gone leaves the values and is said once; one put back is read again; one
// that cannot be read is said once and tried again.
TEST_F(Reload, BusyGoneAndUnreadableFiles) {
    startFlying("[System]\nReload=1\n[Engine]\nA=61\n");
    settle();

    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=6\n");  // the first half of A=62
    setStandinSettingsBusy(true);
    look(30);
    step();
    EXPECT_EQ(rotary_constant, 61u);
    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=62\n");
    setStandinSettingsBusy(false);
    settle();
    step();
    EXPECT_EQ(rotary_constant, 62u);

    writeSettingsFile("");
    look(5);
    step();
    EXPECT_EQ(rotary_constant, 62u);
    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=62\n");  // back as it was
    settle();
    step();
    setStandinSettingsError(5);
    look(5);
    setStandinSettingsError(0);
    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=63\n");
    settle();
    step();
    EXPECT_EQ(rotary_constant, 63u);

    const std::vector<std::string> said = timedReloadLines();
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
    settle();
    for (int a = 70; a < 80; ++a) {
        writeSettingsFile(("[System]\nReload=1\n[Engine]\nA=" + std::to_string(a) + "\n").c_str());
        look();
        step();
        EXPECT_EQ(rotary_constant, 61u);
    }
    settle();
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

// The count names what was taken; each setting that needs a restart is said
// against what start-up installed at every reload while the file differs
// from it (a later save of something else keeps it said), and once more when
// it is put back; the info line says the same.
TEST_F(Reload, RestartNotesFollowTheFileAgainstWhatStartUpInstalled) {
    startFlying("[System]\nReload=1\n");
    settle();
    const auto saveAndSay = [&](const char* settings) {
        const std::size_t before = reloadLines().size();
        writeSettingsFile(settings);
        settle();
        step();
        displayInfo(0);
        const std::vector<std::string> all = reloadLines();
        std::vector<std::string> said(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        said.push_back(std::string(info_display).substr(0, std::string(info_display).find(" | ")));
        return said;
    };
    EXPECT_EQ(saveAndSay("[System]\nReload=1\nInfo=0\n[Engine]\nTemperature=5\n"),
              (std::vector<std::string>{
                  "reload: 1918-07-01 09:05:03 Tamrix.ini read again: 1 setting changed, 1 not applied until a restart",
                  "setting: [Engine] Temperature=5 (was 15)",
                  "reload: [System] Info=0 needs a restart (start-up took 1); not applied",
                  "Tamrix.ini reloaded; restart for Info",
              }));
    EXPECT_EQ(saveAndSay("[System]\nReload=1\nInfo=0\n[Engine]\nTemperature=5\nA=70\n"),
              (std::vector<std::string>{
                  "reload: 1918-07-01 09:05:03 Tamrix.ini read again: 1 setting changed",
                  "setting: [Engine] A=70 (was 60)",
                  "reload: [System] Info=0 still needs a restart (start-up took 1); not applied",
                  "Tamrix.ini reloaded; restart for Info",
              }));
    EXPECT_EQ(saveAndSay("[System]\nReload=1\nInfo=1\n[Engine]\nTemperature=5\nA=70\n"),
              (std::vector<std::string>{
                  "reload: 1918-07-01 09:05:03 Tamrix.ini read again: 0 settings changed",
                  "reload: [System] Info=1 is what start-up took again: no restart needed for it",
                  "Tamrix.ini reloaded",
              }));
    EXPECT_EQ(seaLevelTemperature, 5.0f);
    EXPECT_EQ(rotary_constant, 70u);
}

// The size and time are looked at; the bytes are read only after a change,
// twice, and a file far larger than a settings file not at all, said once.
TEST_F(Reload, TheFileIsReadOnlyAfterAChangeAndAHugeOneNever) {
    startFlying("[System]\nReload=1\n[Engine]\nA=61\n");
    settle();
    EXPECT_EQ(standinSettingsReads(), 2u);
    look(50);
    EXPECT_EQ(standinSettingsReads(), 2u);
    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=62\n");
    settle();
    look(50);
    step();
    EXPECT_EQ(rotary_constant, 62u);
    EXPECT_EQ(standinSettingsReads(), 4u);

    const std::string huge = "[System]\nReload=1\n[Engine]\nA=63\n;" + std::string(kSettingsFileMost, 'x') + "\n";
    writeSettingsFile(huge.c_str());
    look(100);
    writeSettingsFile((huge + ";\n").c_str());
    look(100);
    step();
    EXPECT_EQ(rotary_constant, 62u);
    EXPECT_EQ(standinSettingsReads(), 4u);
    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=64\n");
    settle();
    step();
    EXPECT_EQ(rotary_constant, 64u);
    const std::vector<std::string> said = timedReloadLines();
    EXPECT_EQ(said, (std::vector<std::string>{
                        "Tamrix.ini read again: 1 setting changed",
                        "Tamrix.ini is 64 KB, far more than a settings file holds: it is not read again while it is "
                        "over 64 KB",
                        "Tamrix.ini read again: 1 setting changed",
                    }));
}

// A set handed over while the host is amid a frame waits for the first step
// of the next one: every body of a frame is stepped with one set.
TEST_F(Reload, ASetIsTakenAtTheFirstStepOfAFrame) {
    startFlying("[System]\nReload=1\n[Engine]\nA=61\n");
    settle();
    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=62\n");
    settle();
    for (int body = 0; body < 3; ++body) {
        updateLinearMotion(kMotionContext, kMotionFrame);  // the same frame: the clock stands
        EXPECT_EQ(rotary_constant, 61u);
    }
    step();
    EXPECT_EQ(rotary_constant, 62u);
}

// A watch that cannot be started is said once, and the game goes on with
// the settings of its start.
TEST_F(Reload, AWatchThatCannotStartIsSaidOnce) {
    setStandinWatchStartError(8);
    startFlying("[System]\nReload=1\n[Engine]\nA=61\n");
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(standinSettingsWatchStarts(), 1u);
    EXPECT_EQ(standinSettingsLook(), nullptr);
    const std::vector<std::string> said = timedReloadLines();
    EXPECT_EQ(said, (std::vector<std::string>{"the watch of Tamrix.ini could not be started (error 8): it is not "
                                              "read again until the game starts again"}));
}

// A file taken within a step of a coarse file clock of its last write is
// read once more when its time is older than that step: a save of the same
// size meanwhile, which moved neither the time nor the size, is taken then;
// a file taken long after its write is not read again.
TEST_F(Reload, AFileWrittenJustBeforeItWasTakenIsReadOnceMoreLater) {
    setStandinSettingsTime(7, 500);
    startFlying("[System]\nReload=1\n[Engine]\nA=61\n");
    settle();
    writeSettingsFile("[System]\nReload=1\n[Engine]\nA=62\n");  // the same size and time
    look(50);
    step();
    EXPECT_EQ(rotary_constant, 61u);
    EXPECT_EQ(standinSettingsReads(), 2u);
    setStandinSettingsTime(7, kReloadTimeStepMs);
    look(2);
    step();
    EXPECT_EQ(rotary_constant, 62u);
    EXPECT_EQ(standinSettingsReads(), 4u);
    look(50);
    EXPECT_EQ(standinSettingsReads(), 4u);
}

}  // namespace
