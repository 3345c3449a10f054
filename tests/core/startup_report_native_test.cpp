// The start-up report as start-up composes it on the fake host: its lines
// for the host and for another process, settings from the file, by default
// and replaced, the slots' former holders, the date directories and the
// modules; and its bounds (16 KiB, whole lines, ASCII only).
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/log_text.h"
#include "core/startup.h"
#include "core/startup_report.h"
#include "core/state.h"
#include "host/addresses.h"
#include "host/memory.h"
#include "standin/files.h"
#include "standin/recorder.h"
#include "standin/report.h"
#include "support/host_space.h"
#include "support/log_lines.h"
#include "support/version_image.h"
#include "tamrix_version.h"

namespace {

// Compares whole lines, so text added at the end of a report line makes the check fail.
bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

// Pins what the report takes from its surroundings (clock, executable, process id, current
// directory), so that whole lines can be compared as fixed text.
class StartUpReport : public testing::Test {
protected:
    void SetUp() override {
        resetHostSpace();
        resetStandinReport();
        clearStandinFiles();
        setStandinClock(5000, LocalTime{1918, 7, 1, 9, 5, 3});
        setStandinExecutable("C:\\Games\\GAME.exe", 4321);
        setStandinCurrentDirectory("C:\\Games");
    }
    void TearDown() override {
        writeSettingsFile("");
        resetStandinReport();
        clearStandinFiles();
    }

    // Neither the host memory nor the log is reset here. Tests that start more than once reset the
    // host space themselves where they need it fresh, and the crash test relies on the previous
    // start's log still being there.
    std::vector<std::string> startWith(const char* settings) {
        writeSettingsFile(settings);
        startPlugin();
        return logLines(standinLogText());
    }
};

// The settings are picked to give the three kinds of setting line: a value from the file, a
// default, and a value replaced with its reason. They also switch off two groups, one by a zero
// and one by naming the host's own rearm time.
TEST_F(StartUpReport, TheHostsReportSaysWhatStartUpDid) {
    const std::vector<std::string> lines = startWith("[Engine]\nType=3\nChances=250\nPressure=0\nTemperature=-300\n"
                                                     "[Gun]\nTamrixDT=10\nUnjam=0\n[Wind]\nAngle=-20\n");
    // Stops the test before the fixed indexes below could reach past the end of a short report.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Tamrix " TAMRIX_FILE_VERSION " 1918-07-01 09:05:03 C:\\Games\\GAME.exe pid 4321 start-up 0 ms");
    EXPECT_EQ(lines[1], "host: fits");
    EXPECT_EQ(lines[2], "settings: C:\\Games\\Tamrix.ini");
    // The lines follow the order in which start-up reads the settings, with Log and Reload last.
    // Moving a read in start-up therefore changes this list too.
    const std::vector<std::string> expectedSettings = {
        "setting: [System] Info=1 (default)",
        "setting: [Gun] Unjam=0 (file)",
        "setting: [Gun] TamrixDT=10 (file)",
        "setting: [Gun] Tamrix=1 (default)",
        "setting: [Wind] Velocity=0 (default)",
        "setting: [Wind] Angle=-20 (file)",
        "setting: [Engine] Type=3 (file)",
        "setting: [Engine] A=60 (default)",
        "setting: [Engine] B=25 (default)",
        "setting: [System] NoLandFM=1 (default)",
        "setting: [System] DateDir=1 (default)",
        "setting: [System] ExtraSQs=1 (default)",
        "setting: [System] FrontGuns=1 (default)",
        "setting: [Engine] Damage=1 (default)",
        "setting: [Engine] Chances=100 (file: 250, taken as 100)",
        "setting: [Engine] Temperature=15 (file: -300, gives no absolute temperature aloft; taken as 15)",
        "setting: [Engine] Pressure=760 (file: 0, gives no density; taken as 760)",
        "setting: [System] Log=1 (default)",
        "setting: [System] Reload=0 (default)",
    };
    EXPECT_EQ(linesStarting(lines, "setting: "), expectedSettings);
    // A range runs from the first byte written to the last, both included: 0x5A5920-0x5A5923 is
    // one four-byte day. For a group of several writes it spans the lowest to the highest address,
    // with untouched memory in between.
    const std::vector<std::string> expectedGroups = {
        "patched: aircraft hook 0x491FD9-0x491FE3",
        "patched: info line 0x4664C1-0x564DF9 (4 writes)",
        "not patched: jam clearing ([Gun] Unjam=0)",
        "not patched: rearm time ([Gun] TamrixDT=10)",
        "patched: rearm timing 0x50798D-0x564E16 (2 writes)",
        "patched: motion hook 0x4068C2-0x4068D1",
        "patched: mixture keys 0x4037D6-0x403812 (2 writes)",
        "patched: throttle hook 0x49368A-0x493697",
        "patched: landing 0x403633-0x4AC3EF (2 writes)",
        "patched: file routing 0x897524-0x89753F (2 writes)",
        "patched: campaign start values 0x4479DA-0x448810 (9 writes)",
        "patched: default campaign day 0x5A5920-0x5A5923",
        "patched: extra squadrons 0x4478B7-0x46C2E7 (5 writes)",
        "patched: front guns 0x492A5F-0x492AD8 (2 writes)",
        "patched: max-power key 0x4178C7-0x564E27 (3 writes)",
    };
    std::vector<std::string> groups = linesStarting(lines, "patched: ");
    const std::vector<std::string> skipped = linesStarting(lines, "not patched: ");
    // The two kinds of line were collected separately, so the skipped ones are put back after the
    // aircraft hook and the info line. The test thus checks the order within each kind, not where
    // the skipped lines stand among the patched ones.
    groups.insert(groups.begin() + 2, skipped.begin(), skipped.end());
    EXPECT_EQ(groups, expectedGroups);
    EXPECT_TRUE(linesStarting(lines, "failed: ").empty());
    EXPECT_EQ(lines.back().substr(0, 7), "dates: ") << "no modules are loaded natively";
}

TEST_F(StartUpReport, WithoutAFileEverySettingIsTheDefault) {
    const std::vector<std::string> lines = startWith("");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "settings: none at C:\\Games\\Tamrix.ini; every setting at its default");
    const std::vector<std::string> settings = linesStarting(lines, "setting: ");
    // The 17 settings start-up reads plus Log and Reload.
    EXPECT_EQ(settings.size(), 19u);
    for (const std::string& line : settings) EXPECT_EQ(line.substr(line.size() - 10), " (default)") << line;
}

TEST_F(StartUpReport, WearOffLeavesChancesUnreadAndItsLineSaysSo) {
    // Chances=5 must not show up as a value, because with Damage=0 it is never asked for. Log=7
    // counts as 1, so there is still a log to look at.
    const std::vector<std::string> lines = startWith("[Engine]\nDamage=0\nChances=5\n[System]\nLog=7\n");
    EXPECT_TRUE(hasLine(lines, "setting: [Engine] Damage=0 (file)"));
    EXPECT_TRUE(hasLine(lines, "setting: [Engine] Chances not read ([Engine] Damage=0)"));
    EXPECT_TRUE(hasLine(lines, "setting: [System] Log=1 (file: 7, taken as 1)"));
}

TEST_F(StartUpReport, AnotherProcessGetsNoGroupOrSlotLines) {
    setStandinMainImage({0x10000000, 0x14C, 0x600000});
    const std::vector<std::string> lines = startWith("");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "host: does not fit: loaded at 0x10000000, not at 0x400000; nothing patched");
    for (const char* word : {"patched: ", "not patched: ", "failed: ", "slot: "})
        EXPECT_TRUE(linesStarting(lines, word).empty()) << word;
    // The settings are read and reported even where nothing is patched.
    EXPECT_EQ(linesStarting(lines, "setting: ").size(), 19u);

    // Each image fails a different check: no readable headers, the right base with another
    // machine, then the right base and machine with too small a size. The address 0x89753F in the
    // last line is the end of the file routing range in the host's own report.
    const struct {
        MainImage image;
        const char* line;
    } others[] = {
        {{0, 0, 0}, "host: does not fit: the main module's headers cannot be read; nothing patched"},
        {{kHostImageBase, 0x8664, 0x600000}, "host: does not fit: not a 32-bit image (machine 0x8664); nothing patched"},
        {{kHostImageBase, 0x14C, 0x1000},
         "host: does not fit: an image of 0x1000 bytes, too small to span the addresses up to 0x89753F; nothing patched"},
    };
    for (const auto& other : others) {
        resetHostSpace();
        setStandinMainImage(other.image);
        // The host line comes second, after the line with version and time.
        EXPECT_EQ(startWith("")[1], other.line);
    }
}

// The info line's writes are the third to the sixth of start-up, after the
// aircraft hook's; the line gives the first that failed in the group.
TEST_F(StartUpReport, AFailedWriteTakesThePlaceOfItsGroupsLine) {
    // The numbers count start-up's writes from 0, so 2 is the info line's first write and 3 its
    // second. With {3, 4} both fail and the line names the address of 3.
    const struct {
        std::vector<int> failing;
        const char* line;
    } cases[] = {
        {{2}, "failed: info line: write at 0x564DED (error 998)"},
        {{3}, "failed: info line: write at 0x4664F5 (error 998)"},
        {{2, 3}, "failed: info line: write at 0x564DED (error 998)"},
        {{3, 4}, "failed: info line: write at 0x4664F5 (error 998)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        resetHostSpace();
        writeSettingsFile("");
        clearPlatformEvents();
        failPlatformWrites(c.failing);
        // Start-up and the report are called directly rather than through startPlugin, so the text
        // is read from a buffer of the test's own and no log is involved.
        initializePlugin();
        ReportText text{new char[kReportCapacity], kReportCapacity, 0, false};
        composeStartUpReport(text, 0);
        // The text is taken by its length, not up to a terminating zero. The lines are copies, so
        // the buffer can be freed straight after.
        const std::vector<std::string> lines = logLines(std::string(text.bytes, text.length));
        delete[] text.bytes;
        EXPECT_TRUE(hasLine(lines, c.line));
        EXPECT_TRUE(linesStarting(lines, "patched: info line").empty());
        // The failure costs the info line group its line and leaves the neighbouring group's as it
        // was.
        EXPECT_TRUE(hasLine(lines, "patched: aircraft hook 0x491FD9-0x491FE3"));
    }
}

// What each slot held: the kernel's function, another plug-in's code (named by
// its module and offset), nothing, or an address in no module.
TEST_F(StartUpReport, SlotLinesNameWhatTheSlotsHeld) {
    // SlotHook.dll is 0x2000 bytes long, so the address 0x1040 past its base lies inside it and is
    // reported as that offset.
    setStandinModules({{"GAME.exe", "C:\\Games\\GAME.exe", std::vector<std::uint8_t>(0x100)},
                       {"SlotHook.dll", "C:\\Games\\SlotHook.dll", std::vector<std::uint8_t>(0x2000)}});
    // The first case puts this same address in the slot, which is how the report can name the
    // function instead of a module and offset.
    setStandinKernelFunction("FindFirstFileA", 0x7B001234);
    const struct {
        HostAddr findHeld, createHeld;
        const char* findLine;
        const char* createLine;
    } cases[] = {
        {0x7B001234, standinModuleBase(1) + 0x1040,
         "slot: FindFirstFileA held KERNEL32.dll!FindFirstFileA; routed calls go on to it",
         "slot: CreateFileA held SlotHook.dll+0x1040 (C:\\Games\\SlotHook.dll); routed calls go on to it"},
        {0, 0x7C000000,
         "slot: FindFirstFileA held nothing; routed calls go on to the module's own KERNEL32.dll!FindFirstFileA",
         "slot: CreateFileA held 0x7C000000 (in no loaded module); routed calls go on to it"},
    };
    for (const auto& c : cases) {
        resetHostSpace();
        // The slots are filled after the reset and before the start, because start-up replaces
        // their contents and reports what it found.
        hostWrite<HostAddr>(kHostFindFirstFileSlot, c.findHeld);
        hostWrite<HostAddr>(kHostCreateFileSlot, c.createHeld);
        const std::vector<std::string> lines = startWith("");
        const std::vector<std::string> slots = linesStarting(lines, "slot: ");
        ASSERT_EQ(slots.size(), 2u);
        EXPECT_EQ(slots[0], c.findLine);
        EXPECT_EQ(slots[1], c.createLine);
    }
}

TEST_F(StartUpReport, DateLinesNameWhatTheWalkMakesOfTheListing) {
    // The names are listed in this order. "180101" sorts before "180601", and "notes" sorts after
    // every name made of digits, so all the later dates are measured against "notes" and not
    // against their direct neighbour: "181301" follows "180101" and is still out of order. Month
    // 13 does not exist, and 1918 has no 29 February.
    for (const char* name : {"180601", "notes", "180101", "181301", "180229", "190101"})
        addListedEntry(name, kDirectoryAttribute);
    // A plain file is neither counted nor mentioned.
    addListedEntry("readme.txt", 0);
    // Dropped for its length and left out of the count, which is why the first line says 6 and not
    // 7.
    addListedEntry(std::string(255, '9'), kDirectoryAttribute);
    const std::vector<std::string> dates = linesStarting(startWith(""), "dates: ");
    const std::vector<std::string> expected = {
        "dates: 6 date directories listed; default campaign day 1918-07-01",
        "dates: \"notes\" is no date",
        "dates: \"180101\" stops the walk early (listed after \"notes\")",
        "dates: \"181301\" is no date",
        "dates: \"181301\" stops the walk early (listed after \"notes\")",
        "dates: \"180229\" is no date",
        "dates: \"180229\" stops the walk early (listed after \"notes\")",
        "dates: \"190101\" stops the walk early (listed after \"notes\")",
        "dates: \"" + std::string(255, '9') + "\" dropped (too long)",
    };
    EXPECT_EQ(dates, expected);
}

// One directory takes the singular; none and two take the plural.
TEST_F(StartUpReport, TheCountOfDirectoriesReadsAsEnglish) {
    const struct {
        std::vector<const char*> names;
        const char* line;
    } cases[] = {
        {{}, "dates: 0 date directories listed; default campaign day 1918-07-01"},
        {{"180601"}, "dates: 1 date directory listed; default campaign day 1918-07-01"},
        {{"180601", "181101"}, "dates: 2 date directories listed; default campaign day 1918-07-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Without this the directories of one case would be listed again in the next and spoil its
        // count.
        clearStandinFiles();
        resetStandinReport();
        for (const char* name : c.names) addListedEntry(name, kDirectoryAttribute);
        const std::vector<std::string> dates = linesStarting(startWith(""), "dates: ");
        ASSERT_FALSE(dates.empty());
        EXPECT_EQ(dates.front(), c.line);
    }
}

TEST_F(StartUpReport, DirectoriesBeyondTheTableAreNamed) {
    // Real dates in order, 28 days a month from January 1915 on.
    std::vector<std::string> names;
    // Two more than the table's 1024. Day 28 exists in every month, and the names rise throughout:
    // 0 gives 150101, 28 gives 150201, 336 gives 160101 and 1025 gives 180118. So no line about a
    // false date or a wrong order mixes with the two about dropped names.
    for (int i = 0; i < 1026; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d%02d%02d", 15 + i / (12 * 28), 1 + i / 28 % 12, 1 + i % 28);
        names.push_back(name);
        addListedEntry(name, kDirectoryAttribute);
    }
    const std::vector<std::string> dates = linesStarting(startWith(""), "dates: ");
    const std::vector<std::string> expected = {
        "dates: 1024 date directories listed; default campaign day 1918-07-01",
        "dates: \"" + names[1024] + "\" dropped (beyond 1024)",
        "dates: \"" + names[1025] + "\" dropped (beyond 1024)",
    };
    EXPECT_EQ(dates, expected);
}

// A module's version where its pages can be read; where the module has
// protected its resource pages, its line without one.
TEST_F(StartUpReport, ModuleLinesGiveTheVersionWhereItCanBeRead) {
    using namespace version_image;
    // Guard.dll becomes unreadable where its resources begin, Late.dll 40 bytes into the version
    // information, when reading it is already under way. Both must end as a line without a
    // version, not as a missing line. Bare.dll has no version to find.
    setStandinModules({{"GAME.exe", "C:\\Games\\GAME.exe", imageWithVersion()},
                       {"Guard.dll", "C:\\Games\\Guard.dll", imageWithVersion(), kResources},
                       {"Late.dll", "C:\\Games\\Late.dll", imageWithVersion(), kVersionInfo + 40},
                       {"Bare.dll", "C:\\Games\\Bare.dll", std::vector<std::uint8_t>(0x100)}});
    EXPECT_EQ(linesStarting(startWith(""), "module: "),
              (std::vector<std::string>{"module: GAME.exe C:\\Games\\GAME.exe 1.2.3.4",
                                        "module: Guard.dll C:\\Games\\Guard.dll", "module: Late.dll C:\\Games\\Late.dll",
                                        "module: Bare.dll C:\\Games\\Bare.dll"}));
}

// Many modules with long paths fill the report: it stops at a whole line
// within 16 KiB, of printable UTF-8, where a control character and a byte
// of no valid sequence show as '?'.
TEST_F(StartUpReport, TheReportIsBoundedWholeLinesOfPrintableUtf8) {
    // C3 A9 is a valid two-byte character and stays. The tab is a control character, and E9 would
    // begin a longer sequence that the G after it does not continue, so each of the two turns into
    // one question mark.
    setStandinExecutable("C:\\Jeux\\caf\xC3\xA9\t\xE9GAME.exe", 1);
    // Appended rather than added to a literal: GCC 12 at -O3 takes a literal
    // plus a string for an overlapping copy (a false -Wrestrict).
    std::string path = "C:\\";
    // The path is 159 characters long, which makes a module line just under 180 bytes. Two hundred
    // of them come to about 35,000 bytes, more than twice what the report holds.
    path.append(150, 'x').append("\\m.dll");
    std::vector<StandinModule> modules;
    for (int i = 0; i < 200; ++i) modules.push_back({std::string("m").append(std::to_string(i)).append(".dll"), path, {}});
    setStandinModules(modules);
    // The comma runs the start and drops its split lines; the raw text is wanted here, for its
    // size and its final line break.
    const std::string text = (startWith(""), standinLogText());
    EXPECT_LE(text.size(), kReportCapacity);
    // A module line is shorter than 200 bytes, so a report that stops for want of room cannot end
    // further than that below the limit.
    EXPECT_GT(text.size(), kReportCapacity - 200);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (const std::string& line : logLines(text)) {
        EXPECT_EQ(line.find("<no CR LF>"), std::string::npos);
        const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
        for (std::size_t at = 0; at < line.size();) {
            const std::uint32_t sequence = printableSequence(bytes + at, static_cast<std::uint32_t>(line.size() - at));
            // Zero means that no printable character begins here. The test has to stop on it,
            // since the loop would not move forward otherwise.
            ASSERT_NE(sequence, 0u) << line;
            at += sequence;
        }
    }
    const std::vector<std::string> lines = logLines(text);
    const std::string first = "Tamrix " TAMRIX_FILE_VERSION " 1918-07-01 09:05:03 C:\\Jeux\\caf\xC3\xA9??GAME.exe pid";
    EXPECT_EQ(lines[0].substr(0, first.size()), first);
    // The room ran out among the modules, so the sections before them were written in full.
    EXPECT_NE(lines.back().find("module: m"), std::string::npos);
}

// Log 0 writes nothing; a log that cannot be made changes nothing of what
// start-up reads and writes.
TEST_F(StartUpReport, NoLogOrNoRoomForOneChangesNothingElse) {
    startWith("[System]\nLog=0\n");
    EXPECT_EQ(standinLogsMade(), 0);

    // Collects address and bytes of the writes in the order they happened, so that two starts can
    // be compared as a whole.
    const auto writes = [] {
        std::vector<std::pair<HostAddr, std::vector<std::uint8_t>>> out;
        for (const PlatformEvent& e : platformEvents())
            if (e.kind == PlatformEvent::Write) out.emplace_back(e.addr, e.bytes);
        return out;
    };
    resetHostSpace();
    startWith("[Engine]\nType=4\n");
    // The start with Log=0 made no log, so the count of 1 belongs to this start alone.
    ASSERT_EQ(standinLogsMade(), 1);
    const auto written = writes();
    // The second start begins from the same fresh host memory, which leaves the failing log as the
    // difference between the two.
    resetHostSpace();
    setStandinLogFails(true);
    startWith("[Engine]\nType=4\n");
    EXPECT_EQ(writes(), written);
    EXPECT_EQ(engine_type, 4u);
    EXPECT_FALSE(standinLogOpen());
}

// A log holding a crash block is kept as TamrixCrash.log by the next start,
// and the reports after it say how many starts ago it was, until the next
// crash takes its place; a log without one is not kept, and a route line or
// a line that only mentions a crash is no crash block.
TEST_F(StartUpReport, ACrashIsKeptAcrossTheNextStartsAndCounted) {
    // Gives an empty string when the report has no such line, which the checks below use to say
    // that no crash was kept.
    const auto earlierLine = [](const std::vector<std::string>& lines) {
        for (const std::string& line : lines)
            if (line.rfind("earlier crash: ", 0) == 0) return line;
        return std::string();
    };
    const std::string block = "crash: 1918-07-01 09:05:03 access violation (0xC0000005), thread 7, fault 1\r\n"
                              "crash: fault 1 of thread 7: seen as it happened; what came of it follows in a line "
                              "of its own\r\n";
    // The starts in this test follow one another without a reset, because each looks at the log
    // the one before it left.
    std::vector<std::string> lines = startWith("");
    EXPECT_EQ(earlierLine(lines), "");
    // The text "crash: " stands in the middle of this line, so a search that did not insist on the
    // start of a line would take it for a crash.
    const std::string noCrash = "route: 1918-07-01 open crash: 1918-07-01 x -> its own file\r\n";
    appendStandinLogText(noCrash);
    lines = startWith("");
    EXPECT_EQ(earlierLine(lines), "");
    EXPECT_EQ(standinKeptCrash(), nullptr);

    appendStandinLogText(block);
    // Copied before the next start makes its own log. The kept file has to match the whole earlier
    // log, its report included, and not just the crash block.
    const std::string crashed = standinLogText();
    lines = startWith("");
    ASSERT_NE(standinKeptCrash(), nullptr);
    EXPECT_EQ(*standinKeptCrash(), crashed);
    EXPECT_EQ(earlierLine(lines), "earlier crash: TamrixCrash.log, 1 start ago");
    // The line comes directly after the first one, ahead of the host line.
    EXPECT_EQ(lines[1], "earlier crash: TamrixCrash.log, 1 start ago");
    // The log of the last start mentions the earlier crash but holds no crash block, so it is not
    // kept itself: the count goes up and the kept text stays the same.
    lines = startWith("");
    EXPECT_EQ(earlierLine(lines), "earlier crash: TamrixCrash.log, 2 starts ago");
    lines = startWith("");
    EXPECT_EQ(earlierLine(lines), "earlier crash: TamrixCrash.log, 3 starts ago");
    EXPECT_EQ(*standinKeptCrash(), crashed);

    // This block is added to the log of the start that reported 3 starts ago. That log replaces
    // the kept one, and the count begins again at 1.
    appendStandinLogText(block);
    const std::string crashedAgain = standinLogText();
    lines = startWith("");
    EXPECT_EQ(*standinKeptCrash(), crashedAgain);
    EXPECT_EQ(earlierLine(lines), "earlier crash: TamrixCrash.log, 1 start ago");
}

}  // namespace
