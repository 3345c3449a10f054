// The earlier logs' crashes kept by the next start, on the stand-in's folder
// in memory: the search of a whole log however it is read, ranked, held by
// viewers and by another game, and counted over the starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kept_crash.h"
#include "core/kept_crash_scan.h"
#include "core/startup.h"
#include "standin/files.h"
#include "standin/report.h"
#include "support/host_space.h"
#include "support/log_lines.h"

namespace {

const std::string kFirst = "Tamrix 1.163.1.0 1918-07-01 09:05:03 C:\\Games\\GAME.exe pid 1 start-up 3 ms\r\n";
const std::string kFatal = "crash: 1918-07-01 09:06:00 access violation (0xC0000005), thread 7, fault 1\r\n"
                           "crash: at Tamrix.dll!updateLinearMotion+0x2A\r\n"
                           "crash: fault 1 of thread 7: seen as it happened; what came of it follows in a line "
                           "of its own\r\n"
                           "crash: fault 1 of thread 7: the process is ending (the fault was not caught)\r\n";
const std::string kCaught = "crash: 1918-07-01 09:06:00 access violation (0xC0000005), thread 8, fault 1\r\n"
                            "crash: fault 1 of thread 8: seen as it happened; what came of it follows in a line "
                            "of its own\r\n"
                            "crash: fault 1 of thread 8: the game went on (it caught the fault)\r\n";
// A Log 2 log's request lines: 200 KB of them.
std::string requests(std::size_t bytes) {
    std::string text;
    for (int i = 0; text.size() < bytes; ++i)
        text += "route: 1918-07-01 open data\\plane" + std::to_string(i) + ".dat -> its own file\r\n";
    return text;
}

struct Scanned {
    std::uint32_t blocks;
    bool fatal;
};

Scanned scanned(const std::string& text, std::size_t piece) {
    CrashScan scan;
    beginCrashScan(scan);
    for (std::size_t at = 0; at < text.size(); at += piece)
        feedCrashScan(scan, text.data() + at, static_cast<std::uint32_t>(std::min(piece, text.size() - at)));
    endCrashScan(scan);
    return Scanned{scan.blocks, holdsFatalCrash(scan)};
}

// Each log, read in pieces of every size from one byte to the whole: its
// blocks, and whether one of them may have ended the game.
TEST(KeptCrashScan, FindsEveryBlockOfTheWholeLogAndRanksIt) {
    const std::string zeros(700, '\0');
    const struct {
        const char* name;
        std::string text;
        std::uint32_t blocks;
        bool fatal;
    } cases[] = {
        {"no block", kFirst + requests(2000), 0, false},
        {"a line that mentions a crash", kFirst + "route: 1918-07-01 open crash: 1918-07-01 x -> its own file\r\n", 0, false},
        {"fatal", kFirst + kFatal, 1, true},
        {"caught", kFirst + kCaught, 1, false},
        {"caught then fatal", kFirst + kCaught + kFatal, 2, true},
        {"in the middle of a 200 KB Log 2 log", kFirst + requests(100000) + kCaught + requests(100000), 1, false},
        {"a fatal one there", kFirst + requests(100000) + kFatal + requests(100000), 1, true},
        // A write that failed left zeros where its line was to be: the block
        // after it still begins a line.
        {"after a run of zeros", kFirst + "route: 1918-07-01 open data\\x" + zeros + kFatal, 1, true},
        {"zeros in place of the outcome's line end", kFirst + kCaught.substr(0, kCaught.size() - 2) + zeros, 1, false},
        {"without its outcome (killed)", kFirst + kCaught.substr(0, kCaught.find("crash: fault 1 of thread 8: the")), 1, true},
        {"an outcome of another fault", kFirst + kFatal.substr(0, kFatal.rfind("crash: fault")) +
                                            "crash: fault 2 of thread 7: the game went on (it caught the fault)\r\n",
         1, true},
        {"an earlier release's block", kFirst + "crash: 1918-07-01 09:06:00 access violation\r\ncrash: at x\r\n"
                                                "crash: the game went on (it caught the fault)\r\n",
         1, false},
        {"LF line ends", kFirst + "crash: 1918-07-01 09:06:00 x\ncrash: fault 1 of thread 8: seen; what came of it "
                                  "follows in a line of its own\ncrash: fault 1 of thread 8: the game went on\n",
         1, false},
        {"a block at the very start", kCaught, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, c.text.size()}) {
            SCOPED_TRACE(piece);
            const Scanned s = scanned(c.text, piece);
            EXPECT_EQ(s.blocks, c.blocks);
            EXPECT_EQ(s.fatal, c.fatal);
        }
    }
}

TEST(KeptCrashScan, ReadsTheFirstLinesTimeAndTheEarlierCrashLines) {
    CrashScan scan;
    beginCrashScan(scan);
    const std::string text = kFirst + "earlier crash: TamrixCrash.log, 3 starts ago\r\n"
                                      "earlier crash: Tamrix.log, 1 start ago\r\nhost: fits\r\n";
    feedCrashScan(scan, text.data(), static_cast<std::uint32_t>(text.size()));
    endCrashScan(scan);
    EXPECT_EQ(scan.startedAt, 19180701090503u);
    EXPECT_EQ(earlierStartsAgo(scan, "TamrixCrash.log"), 3u);
    EXPECT_EQ(earlierStartsAgo(scan, "Tamrix.log"), 1u);
    EXPECT_EQ(earlierStartsAgo(scan, "TamrixCaught.log"), 0u);
}

class KeptCrash : public testing::Test {
protected:
    void SetUp() override {
        resetHostSpace();
        resetStandinReport();
        clearStandinFiles();
    }
    void TearDown() override {
        writeSettingsFile("");
        resetStandinReport();
        clearStandinFiles();
    }
    // A start, with the time of its report's first line; the lines of its log.
    std::vector<std::string> start(std::uint16_t minute) {
        setStandinClock(5000, LocalTime{1918, 7, 1, 9, minute, 0});
        writeSettingsFile("");
        startPlugin();
        return logLines(standinLogText());
    }
    // A start that crashes (or catches a fault) once its report is written.
    void startAndCrash(std::uint16_t minute, const std::string& block) {
        start(minute);
        appendStandinLogText(block);
    }
    static std::vector<std::string> kept(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const char* word : {"earlier crash: ", "kept: ", "log: "})
            for (const std::string& line : linesStarting(lines, word)) out.push_back(line);
        return out;
    }
    static std::string file(const char* name) {
        const std::string* text = standinFile(name);
        return text == nullptr ? "<none>" : *text;
    }
};

using Lines = std::vector<std::string>;

// A viewer holds the log of the start that crashed, as the next start comes:
// the crash is never emptied, and the report says where it is.
TEST_F(KeptCrash, AViewerOfTheCrashedLogKeepsItWhereItIs) {
    const struct {
        StandinHold hold;
        const char* keptIn;  // where the crash is after the start
        const char* writes;  // this start's log
        Lines said;
    } cases[] = {
        {StandinHold::SharingReadWrite, "Tamrix.log", "Tamrix2.log",
         {"earlier crash: Tamrix.log, 1 start ago",
          "kept: the crash in Tamrix.log stays there: it cannot be renamed TamrixCrash.log (in use by another process "
          "(32): another program holds one of them open); the next start tries again",
          "log: this start writes Tamrix2.log"}},
        {StandinHold::SharingRead, "Tamrix.log", "Tamrix2.log",
         {"earlier crash: Tamrix.log, 1 start ago",
          "kept: the crash in Tamrix.log stays there: it cannot be renamed TamrixCrash.log (in use by another process "
          "(32): another program holds one of them open); the next start tries again",
          "log: this start writes Tamrix2.log"}},
        {StandinHold::SharingAll, "TamrixCrash.log", "Tamrix.log", {"earlier crash: TamrixCrash.log, 1 start ago"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.hold));
        resetStandinReport();
        startAndCrash(1, kFatal);
        const std::string crashed = standinLogText();
        setStandinFileHold("Tamrix.log", c.hold);
        const Lines lines = start(2);
        EXPECT_EQ(standinLogName(), c.writes);
        EXPECT_EQ(kept(lines), c.said);
        EXPECT_EQ(file(c.keptIn), crashed);
        // The viewer gone, the next start keeps it, counted from its start.
        setStandinFileHold(c.keptIn, StandinHold::None);
        EXPECT_EQ(kept(start(3)), Lines{"earlier crash: TamrixCrash.log, 2 starts ago"});
        EXPECT_EQ(file("TamrixCrash.log"), crashed);
    }
}

// A crash at start-up, and the next start within the same second while a
// viewer holds the log: that start is the later one (it wrote Tamrix2.log
// because Tamrix.log was taken), and the start after both counts from it.
TEST_F(KeptCrash, TwoStartsInOneSecondAreCountedInTheOrderTheyCame) {
    startAndCrash(1, kFatal);
    setStandinFileHold("Tamrix.log", StandinHold::SharingReadWrite);
    start(1);
    EXPECT_EQ(standinLogName(), "Tamrix2.log");
    setStandinFileHold("Tamrix.log", StandinHold::None);
    EXPECT_EQ(kept(start(2)), Lines{"earlier crash: TamrixCrash.log, 2 starts ago"});
    EXPECT_EQ(kept(start(3)), Lines{"earlier crash: TamrixCrash.log, 3 starts ago"});
}

// A viewer holds TamrixCrash.log at a second crash: the newer crash stays
// in its log, and replaces the older one at the start after.
TEST_F(KeptCrash, AViewerOfTheKeptCrashKeepsTheNewerOneInItsLog) {
    startAndCrash(1, kFatal);
    startAndCrash(2, kFatal);
    const std::string older = file("TamrixCrash.log"), newer = standinLogText();
    setStandinFileHold("TamrixCrash.log", StandinHold::SharingAll);
    Lines lines = start(3);
    EXPECT_EQ(kept(lines), (Lines{"earlier crash: TamrixCrash.log, 2 starts ago", "earlier crash: Tamrix.log, 1 start ago",
                                  "kept: the crash in Tamrix.log stays there: it cannot be renamed TamrixCrash.log "
                                  "(access denied (5): another program holds one of them open); the next start tries again",
                                  "log: this start writes Tamrix2.log"}));
    EXPECT_EQ(file("TamrixCrash.log"), older);
    EXPECT_EQ(file("Tamrix.log"), newer);
    setStandinFileHold("TamrixCrash.log", StandinHold::None);
    lines = start(4);
    EXPECT_EQ(standinLogName(), "Tamrix.log");
    EXPECT_EQ(kept(lines), Lines{"earlier crash: TamrixCrash.log, 2 starts ago"});
    EXPECT_EQ(file("TamrixCrash.log"), newer);
}

// Faults the game caught do not push out a crash that ended it: both kept,
// each counted; a later crash that ended the game replaces the first.
TEST_F(KeptCrash, CaughtFaultsAreKeptBesideAFatalCrashNotInItsPlace) {
    startAndCrash(1, kFatal);
    const std::string fatal = standinLogText();
    startAndCrash(2, kCaught);
    const std::string caught = standinLogText();
    Lines lines = start(3);
    EXPECT_EQ(kept(lines), (Lines{"earlier crash: TamrixCrash.log, 2 starts ago", "earlier crash: TamrixCaught.log, 1 start ago",
                                  "kept: Tamrix.log as TamrixCaught.log: faults the game caught and went on from, "
                                  "which do not replace the crash in TamrixCrash.log"}));
    EXPECT_EQ(file("TamrixCrash.log"), fatal);
    EXPECT_EQ(file("TamrixCaught.log"), caught);
    lines = start(4);
    EXPECT_EQ(kept(lines), (Lines{"earlier crash: TamrixCrash.log, 3 starts ago", "earlier crash: TamrixCaught.log, 2 starts ago"}));
    // Caught faults replace caught faults; with no fatal crash kept they are TamrixCrash.log.
    resetStandinReport();
    startAndCrash(1, kCaught);
    startAndCrash(2, kCaught + kCaught);
    const std::string second = standinLogText();
    EXPECT_EQ(kept(start(3)), Lines{"earlier crash: TamrixCrash.log, 1 start ago"});
    EXPECT_EQ(file("TamrixCrash.log"), second);
    EXPECT_EQ(file("TamrixCaught.log"), "<none>");
    // A crash that ended the game then: the caught faults kept go aside.
    appendStandinLogText(kFatal);
    const std::string third = standinLogText();
    EXPECT_EQ(kept(start(4)), (Lines{"earlier crash: TamrixCrash.log, 1 start ago", "earlier crash: TamrixCaught.log, 2 starts ago"}));
    EXPECT_EQ(file("TamrixCrash.log"), third);
    EXPECT_EQ(file("TamrixCaught.log"), second);
}

// Another game runs in the folder, its live log holding a fault it caught:
// the second start takes nothing of it, and writes a log of its own; at the
// start after both, the second one's crash is kept.
TEST_F(KeptCrash, ASecondGameInTheFolderWritesALogOfItsOwn) {
    startAndCrash(1, kCaught);
    const std::string live = standinLogText();
    setStandinFileHold("Tamrix.log", StandinHold::Writing);
    Lines lines = start(2);
    EXPECT_EQ(standinLogName(), "Tamrix2.log");
    EXPECT_EQ(kept(lines), (Lines{"log: Tamrix.log is being written by another program (another game running in "
                                  "this folder): left to it",
                                  "log: this start writes Tamrix2.log"}));
    EXPECT_EQ(file("Tamrix.log"), live);
    EXPECT_EQ(file("TamrixCrash.log"), "<none>");
    appendStandinLogText(kFatal);
    const std::string second = standinLogText();
    // Both ended: the second's crash (the later start) is the kept crash;
    // the first's caught faults go beside it.
    setStandinFileHold("Tamrix.log", StandinHold::None);
    lines = start(3);
    EXPECT_EQ(standinLogName(), "Tamrix.log");
    EXPECT_EQ(file("TamrixCrash.log"), second);
    EXPECT_EQ(file("TamrixCaught.log"), live);
    EXPECT_EQ(kept(lines), (Lines{"earlier crash: TamrixCrash.log, 1 start ago", "earlier crash: TamrixCaught.log, 2 starts ago",
                                  "kept: Tamrix.log as TamrixCaught.log: faults the game caught and went on from, "
                                  "which do not replace the crash in TamrixCrash.log"}));
}

// What is left alone: a file larger than any log, and no name to write.
TEST_F(KeptCrash, WhatCannotBeLookedAtIsLeftAsItIs) {
    setStandinFile("Tamrix.log", kFirst + std::string(kLargestEarlierLog, 'x'));
    Lines lines = start(1);
    EXPECT_EQ(standinLogName(), "Tamrix2.log");
    EXPECT_EQ(kept(lines), (Lines{"log: Tamrix.log is larger than any log the module writes (8 MiB): left as it is",
                                  "log: this start writes Tamrix2.log"}));
    EXPECT_EQ(file("Tamrix.log").size(), kFirst.size() + kLargestEarlierLog);
    resetStandinReport();
    for (const char* name : kLogNames) {
        setStandinFile(name, kFirst + kFatal);
        setStandinFileHold(name, StandinHold::Writing);
    }
    const int made = standinLogsMade();
    start(1);
    EXPECT_EQ(standinLogsMade(), made);
    for (const char* name : kLogNames) EXPECT_EQ(file(name), kFirst + kFatal);
}

}  // namespace
