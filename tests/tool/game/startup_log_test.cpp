// The module's start-up report as tamrix status reads it: the agreed lines,
// and files that are damaged, cut short or no report at all.
#include "game/startup_log.h"

#include <gtest/gtest.h>

namespace {

// Every kind of line the module writes, with CR LF ends.
std::string crlf(std::initializer_list<const char*> lines) {
    // The last line gets its CR LF too. A test that needs a line without an end, or with LF alone,
    // has to join its text by hand.
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

// The line a file must open with to count as a report: version, date, time, executable and pid.
// The tests put it before the lines they are about, so changing it also changes the values
// EveryAgreedLineIsRead expects.
const char* const kFirst = "Tamrix 1.163 2026-12-24 16:30:05 C:\\Games\\GAME.exe pid 1234 start-up 12 ms";

// For texts that must be accepted. A refusal is recorded with the reader's own message, but the
// caller still gets the report and goes on, so one refusal can bring further failures after it.
// Texts that must be refused call readStartupReport directly.
StartupReport read(const std::string& text) {
    StartupReport report;
    std::string error;
    EXPECT_TRUE(readStartupReport(text, report, error)) << error;
    return report;
}

// The reader sorts lines by their first word and keeps the rest of the text without that word. The
// expected values below therefore lack "setting: ", "patched: ", "slot: " and the like.
TEST(StartupLog, EveryAgreedLineIsRead) {
    const StartupReport r = read(crlf({
        kFirst,
        "host: fits",
        "settings: C:\\Games\\Tamrix.ini",
        "setting: [System] Info=1 (default)",
        "setting: [Engine] Chances=100 (file: 250, taken as 100)",
        "setting: [Engine] Pressure=760 (file: 0, gives no density; taken as 760)",
        "patched: aircraft hook 0x4A1B20-0x4A1B2B",
        "patched: motion hook 0x4B0000-0x4B0010",
        "not patched: rearm time ([Gun] TamrixDT=10)",
        "failed: info line: write at 0x4C0010 (error 998)",
        "slot: FindFirstFileA held KERNEL32.dll!FindFirstFileA; routed calls go on to it",
        "slot: CreateFileA held SlotHook.dll+0x1040 (C:\\Games\\SlotHook.dll); routed calls go on to it",
        "dates: 3 date directories listed; default campaign day 1918-07-01",
        "dates: \"notes\" is no date",
        "module: GAME.exe C:\\Games\\GAME.exe 1.0.0.0",
        "route: 1918-07-01 open data\\plane.dat -> date\\180601\\data\\plane.dat",
        "route: 1918-07-01 open data\\gone.dat -> file not found (2)",
    }));
    EXPECT_EQ(r.version, "1.163");
    EXPECT_EQ(r.date, "2026-12-24");
    EXPECT_EQ(r.time, "16:30:05");
    EXPECT_EQ(r.executable, "C:\\Games\\GAME.exe");
    // Only the name after the folders, derived from the report's full path.
    EXPECT_EQ(startupExecutableName(r), "GAME.exe");
    // Kept as text, like the version, date and time; nothing is converted to a number.
    EXPECT_EQ(r.pid, "1234");
    EXPECT_EQ(r.host, StartupReport::Host::Fits);
    EXPECT_TRUE(r.settingsRead);
    EXPECT_FALSE(r.settingsNone);
    EXPECT_EQ(r.settingsPath, "C:\\Games\\Tamrix.ini");
    // Three setting lines were given and two are kept: those where the file's value was replaced
    // by another. Info=1 (default) is an ordinary value and stays out.
    EXPECT_EQ(r.replaced, (std::vector<std::string>{"[Engine] Chances=100 (file: 250, taken as 100)",
                                                    "[Engine] Pressure=760 (file: 0, gives no density; taken as 760)"}));
    EXPECT_EQ(r.patched.size(), 2u);
    EXPECT_EQ(r.notPatched, std::vector<std::string>{"rearm time ([Gun] TamrixDT=10)"});
    EXPECT_EQ(r.failed, std::vector<std::string>{"info line: write at 0x4C0010 (error 998)"});
    // Of the two slot lines only this one counts, since FindFirstFileA was held by the kernel's
    // own function of that name.
    EXPECT_EQ(r.otherPlugins, std::vector<std::string>{
                                  "CreateFileA held SlotHook.dll+0x1040 (C:\\Games\\SlotHook.dll); routed calls go on to it"});
    // Both the count of directories and the remark on "notes" are kept, as both begin with
    // "dates:".
    EXPECT_EQ(r.dates.size(), 2u);
    // True because a module: line came before the first route: line; the requests that follow do
    // not undo it.
    EXPECT_TRUE(r.whole);
}

// The module: lines close the report, so their absence shows that writing stopped early. The cases
// check this together with lastWord, which tells how far the report got.
TEST(StartupLog, AReportWithoutItsModuleLinesWasCutShort) {
    // Each added line is 222 bytes long with its CR LF. The loop stops once fewer than 300 bytes
    // or exactly 300 are left, so the finished text still ends at least 78 bytes below the limit
    // and the reader sees all of it.
    std::string full = crlf({kFirst, "host: fits", "settings: C:\\Games\\Tamrix.ini"});
    while (full.size() < kStartupReportLimit - 300) full += "dates: \"" + std::string(200, 'n') + "\" is no date\r\n";
    const struct {
        const char* name;
        std::string text;
        bool whole;
        // The first word of the report's last line. With route: lines present it is the word
        // before them: in that case "host", although a module: line comes later, because the
        // report is over at the first request.
        const char* lastWord;
    } cases[] = {
        {"ends with its modules", crlf({kFirst, "host: fits", "settings: C:\\Tamrix.ini", "module: GAME.exe C:\\GAME.exe"}),
         true, "module"},
        {"cut after settings", crlf({kFirst, "host: fits", "settings: C:\\Games\\Tamrix.ini"}), false, "settings"},
        {"cut in the groups", crlf({kFirst, "host: fits", "settings: C:\\Tamrix.ini", "patched: motion hook 0x1-0x2"}),
         false, "patched"},
        {"request lines but no modules", crlf({kFirst, "host: fits", "route: 1918-07-01 open a -> its own file",
                                               "module: after the requests"}),
         false, "host"},
        {"filled all its room", full, true, "dates"},
    };
    // The name is printed on failure instead of the text, as the filled report is thousands of
    // bytes long.
    for (const auto& c : cases) {
        const StartupReport r = read(c.text);
        EXPECT_EQ(r.whole, c.whole) << c.name;
        EXPECT_EQ(r.lastWord, c.lastWord) << c.name;
    }
}

// Both lines carry a reason or path inside a longer sentence, and the reader has to cut it out at
// the semicolon.
TEST(StartupLog, HostThatDoesNotFitAndNoSettingsFile) {
    const StartupReport r = read(crlf({kFirst, "host: does not fit: loaded at 0x10000000; nothing patched",
                                       "settings: none at C:\\Games\\Tamrix.ini; every setting at its default"}));
    EXPECT_EQ(r.host, StartupReport::Host::DoesNotFit);
    // What stands between "does not fit: " and "; nothing patched".
    EXPECT_EQ(r.hostReason, "loaded at 0x10000000");
    // None and read are two separate flags. With neither set, the report had no settings: line, as
    // when it was cut before it.
    EXPECT_TRUE(r.settingsNone);
    EXPECT_FALSE(r.settingsRead);
    // The path is given even when no file was there, so a user can be told where the module
    // looked.
    EXPECT_EQ(r.settingsPath, "C:\\Games\\Tamrix.ini");
    EXPECT_TRUE(r.patched.empty());
}

// The reader must cope with a log from a module that says more than it knows. Unknown words are
// skipped, and known lines are matched by their beginning.
TEST(StartupLog, LineEndsUnknownLinesAndExtraTextAreTolerated) {
    // LF alone, no end on the last line, a line the reader does not know, and
    // text after what a known line needs.
    const StartupReport r = read(std::string(kFirst) + "\nnews: something new\nhost: fits, and more to come\n"
                                                       "patched: front guns 0x401000-0x401004 (2 writes)");
    // The text after "fits" is ignored, and the unknown news: line before it does not stop the
    // reading.
    EXPECT_EQ(r.host, StartupReport::Host::Fits);
    // This line ends with the file and is still taken, unlike a route: line without an end in the
    // route log's reader. The remark in brackets stays part of the text.
    EXPECT_EQ(r.patched, std::vector<std::string>{"front guns 0x401000-0x401004 (2 writes)"});
}

// A path may hold spaces and even " pid ", so the first line cannot be split at spaces. In the
// second case, splitting at the first " pid " would give C:\\a and 7; the last one gives the full
// path and 99.
TEST(StartupLog, TheExecutableIsWhatStandsBetweenTheTimeAndTheLastPid) {
    const struct {
        const char* first;
        const char* executable;
        const char* pid;
    } cases[] = {
        {"Tamrix 1.163 2026-12-24 16:30:05 C:\\My Games\\GAME.exe pid 1234 start-up 12 ms", "C:\\My Games\\GAME.exe", "1234"},
        {"Tamrix 1.163 2026-12-24 16:30:05 C:\\a pid 7 b\\GAME.exe pid 99 start-up 3 ms", "C:\\a pid 7 b\\GAME.exe", "99"},
        {"Tamrix 1.163 2026-12-24 16:30:05 C:\\pid x\\GAME.exe pid 5", "C:\\pid x\\GAME.exe", "5"},
    };
    // The third case also ends right after the pid, so the start-up time is optional.
    for (const auto& c : cases) {
        const StartupReport r = read(std::string(c.first) + "\r\n");
        EXPECT_EQ(r.executable, c.executable) << c.first;
        EXPECT_EQ(r.pid, c.pid) << c.first;
    }
}

// Everything from the version to the pid has to be there and well formed, or the file is refused
// as a whole; later lines cannot make up for a bad first one.
TEST(StartupLog, AFileThatIsNoReportIsRefused) {
    // Most rows spoil one part of the first line: a letter in the version, a month of one digit, a
    // time without seconds, a pid that is absent, empty or followed by a letter, no executable.
    // The MZ row is given its length of 8 because it holds zero bytes, at which a plain literal
    // would end. The last row has a good first line, but in second place.
    const std::string cases[] = {
        "",
        "\r\n",
        "hello\r\nhost: fits\r\n",
        "Tamrix\r\n",
        "Tamrix 1.163\r\n",
        "Tamrix x.163 2026-12-24 16:30:05 C:\\GAME.exe pid 1\r\n",
        "Tamrix 1.163 2026-1-24 16:30:05 C:\\GAME.exe pid 1\r\n",
        "Tamrix 1.163 2026-12-24 16:30 C:\\GAME.exe pid 1\r\n",
        "Tamrix 1.163 2026-12-24 16:30:05 C:\\GAME.exe\r\n",
        "Tamrix 1.163 2026-12-24 16:30:05 C:\\GAME.exe pid \r\n",
        "Tamrix 1.163 2026-12-24 16:30:05 C:\\GAME.exe pid 12x\r\n",
        "Tamrix 1.163 2026-12-24 16:30:05 pid 12\r\n",
        std::string("MZ\x90\0\x03\0\0\0", 8),
        "host: fits\r\n" + std::string(kFirst) + "\r\n",
    };
    // Report and error are made anew for each text, so a message left from the row before cannot
    // satisfy the check on error.
    for (const std::string& text : cases) {
        StartupReport report;
        std::string error;
        EXPECT_FALSE(readStartupReport(text, report, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

// Two bounds are tested: how much of the file counts as the report, and how much of one line is
// kept.
TEST(StartupLog, OnlyTheReportIsReadAndEachLineIsBounded) {
    // Request lines fill the file past the report's 16 KiB; a failed write
    // said after them is beyond what is read, and so is the line cut there.
    std::string text = crlf({kFirst, "host: fits"});
    while (text.size() < kStartupReportLimit - 10) text += "route: 1918-07-01 open data\\a.dat -> its own file\r\n";
    // The loop ends at the earliest ten bytes below the limit, so at most ten bytes of the first
    // of these lines can lie inside it, and none of the second.
    text += "failed: cut off by the limit\r\nfailed: past the limit\r\n";
    const StartupReport r = read(text);
    EXPECT_EQ(r.host, StartupReport::Host::Fits);
    // Without the bound, both lines would show up here as failed patches.
    EXPECT_TRUE(r.failed.empty());

    // UTF-8 is read as it is; bytes no report holds come back as '?', and a
    // long line is cut.
    const StartupReport odd = read(crlf({kFirst}) + "failed: caf\xC3\xA9 \xE9\x01\x7F" + std::string(1000, 'x') +
                                   std::string("\0 end", 5) + "\r\n");
    // The line also holds a zero byte near its end; it must neither split the line in two nor make
    // the reader drop it.
    ASSERT_EQ(odd.failed.size(), 1u);
    // Twelve bytes: "caf" is 3, the accented letter 2, the space 1, then one '?' for each of the
    // bytes E9, 01 and 7F, and three x. The E9 is replaced because alone it is no whole UTF-8
    // character.
    EXPECT_EQ(odd.failed[0].substr(0, 12), "caf\xC3\xA9 ???xxx");
    // The limit counts the line with its first word, and "failed: " takes 8 bytes of it before the
    // text kept here begins.
    EXPECT_EQ(odd.failed[0].size(), kStartupLineLimit - 8);
}

// The holder is compared with the kernel's name for the function, not just with the DLL:
// KERNEL32.dll!CreateFileA is the normal holder in any letter case, while KERNEL32.dll+0x2000 is
// some other place in that DLL and counts. A bare address counts too.
TEST(StartupLog, AnotherPluginIsAnyHolderButTheKernelsOwnOrNothing) {
    const struct {
        const char* line;
        // A slot line in unknown wording is false: the reader reports a plugin only where the line
        // says what was held.
        bool other;
    } cases[] = {
        {"slot: FindFirstFileA held KERNEL32.dll!FindFirstFileA; routed calls go on to it", false},
        {"slot: CreateFileA held kernel32.dll!CreateFileA; routed calls go on to it", false},
        {"slot: CreateFileA held nothing; routed calls go on to the module's own KERNEL32.dll!CreateFileA", false},
        {"slot: CreateFileA held SlotHook.dll+0x1040 (C:\\Games\\SlotHook.dll); routed calls go on to it", true},
        {"slot: CreateFileA held KERNEL32.dll+0x2000 (C:\\windows\\system32\\kernel32.dll); routed calls go on to it", true},
        {"slot: CreateFileA held 0x12345678; routed calls go on to it", true},
        {"slot: something the reader does not know", false},
    };
    for (const auto& c : cases) {
        const StartupReport r = read(crlf({kFirst, c.line}));
        // A count is enough here; the text that is kept is checked in EveryAgreedLineIsRead.
        EXPECT_EQ(r.otherPlugins.size(), c.other ? 1u : 0u) << c.line;
    }
}

}  // namespace

namespace {

using Crash = StartupReport::Crash;

// Date and time are split off and the rest, from "access violation" on, becomes the crash's
// description. It ends at the thread, with no fault number, so a block opened by it must hold its
// own outcome.
const char* const kCrashFirst = "crash: 2026-12-25 12:55:30 access violation (0xC0000005) reading 0xDEAD003C, thread 276";

}  // namespace

// A line with a date and time opens a block, and the crash: lines after it fill that block. An
// outcome line naming a fault and thread goes to the block with the same pair, even when another
// block was opened in between.
TEST(StartupLog, CrashBlocksAreReadWhateverWhoseCodeAndHowTheyEnd) {
    const struct {
        std::vector<const char*> lines;  // after the report's first line
        // In order: date, time, description, place, hook, outcome, the fault and thread that later
        // lines refer to, and the repeats. The last two are empty for blocks without fault
        // numbers.
        std::vector<Crash> crashes;
    } cases[] = {
        // The module's function, the last hook and the process ending; the
        // registers and the stack are not read.
        {{kCrashFirst, "crash: at Tamrix.dll!updateLinearMotion+0x2A", "crash: registers EAX=0xDEAD0000",
          "crash: last hook on this thread: the motion hook (updateLinearMotion), host clock 120 ms",
          "crash: stack: the game's code at 0x4068CB, in bytes Tamrix.dll patched (motion hook)",
          "crash: the process is ending (the fault was not caught)"},
         {{"2026-12-25", "12:55:30", "access violation (0xC0000005) reading 0xDEAD003C, thread 276",
           "Tamrix.dll!updateLinearMotion+0x2A", "the motion hook (updateLinearMotion)", Crash::Outcome::ProcessEnded, "", ""}}},
        // Two blocks, the game going on after the first; the second left to
        // the game's own handler.
        {{kCrashFirst, "crash: at the game's code at 0x5078A7, in bytes Tamrix.dll patched (jam clearing)",
          "crash: last hook on this thread: none", "crash: the game went on (it caught the fault)",
          "crash: 2026-12-25 12:56:00 stack overflow (0xC00000FD), thread 3", "crash: at OTHER.dll+0x1040 (version 2.5.0.1)",
          "crash: the game's own crash handler decides what comes next (the game put it in place)"},
         {{"2026-12-25", "12:55:30", "access violation (0xC0000005) reading 0xDEAD003C, thread 276",
           "the game's code at 0x5078A7, in bytes Tamrix.dll patched (jam clearing)", "none", Crash::Outcome::GameWentOn, "", ""},
          {"2026-12-25", "12:56:00", "stack overflow (0xC00000FD), thread 3", "OTHER.dll+0x1040 (version 2.5.0.1)", "",
           Crash::Outcome::GamesHandler, "", ""}}},
        // As this release writes them: each block written as its fault
        // happened, the outcome later, tied by fault and thread (another
        // block between); one whose outcome never came; a repeated fault.
        {{"crash: 2026-12-25 12:55:30 access violation (0xC0000005) reading 0xDEAD003C, thread 276, fault 1",
          "crash: at Tamrix.dll!updateLinearMotion+0x2A", "crash: last hook on this thread: none",
          "crash: fault 1 of thread 276: seen as it happened; what came of it follows in a line of its own",
          "crash: 2026-12-25 12:55:31 access violation (0xC0000005) writing 0x10, thread 280, fault 2",
          "crash: at the game's own code at 0x4A1234 (GAME.exe+0xA1234)",
          "crash: fault 2 of thread 280: not caught by the game; what came of it follows in a line of its own",
          "crash: fault 2 of thread 280: the process is ending (the fault was not caught)",
          "crash: fault 1 of thread 276: the game went on (it caught the fault); the same fault 9 times, first at "
          "12:55:30, last at 12:55:31",
          "crash: 2026-12-25 12:56:00 access violation (0xC0000005) reading 0x3C, thread 3, fault 3",
          "crash: at Tamrix.dll!displayInfo+0x4",
          "crash: fault 3 of thread 3: seen as it happened; what came of it follows in a line of its own",
          "crash: fault 7 of thread 3: the process is ending (the fault was not caught)"},
         {{"2026-12-25", "12:55:30", "access violation (0xC0000005) reading 0xDEAD003C, thread 276, fault 1",
           "Tamrix.dll!updateLinearMotion+0x2A", "none", Crash::Outcome::GameWentOn, "fault 1 of thread 276",
           "the same fault 9 times, first at 12:55:30, last at 12:55:31"},
          {"2026-12-25", "12:55:31", "access violation (0xC0000005) writing 0x10, thread 280, fault 2",
           "the game's own code at 0x4A1234 (GAME.exe+0xA1234)", "", Crash::Outcome::ProcessEnded,
           "fault 2 of thread 280", ""},
          {"2026-12-25", "12:56:00", "access violation (0xC0000005) reading 0x3C, thread 3, fault 3",
           "Tamrix.dll!displayInfo+0x4", "", Crash::Outcome::Seen, "fault 3 of thread 3", ""}}},
        // A filter over the module's had each fault: the outcome open until
        // the game went on or the process ended while it handled one; a
        // line counting a fault's repeats changes no outcome.
        {{"crash: 2026-12-25 12:55:30 access violation (0xC0000005) reading 0xDEAD003C, thread 276, fault 1",
          "crash: at Tamrix.dll!updateLinearMotion+0x2A",
          "crash: fault 1 of thread 276: seen as it happened; what came of it follows in a line of its own",
          "crash: fault 1 of thread 276: a filter put in place over Tamrix.dll's called it; what came of the fault is "
          "not known yet",
          "crash: fault 1 of thread 276: the game went on (after the filter put in place over Tamrix.dll's)",
          "crash: fault 1 of thread 276: the same fault 500 times, first at 12:55:30, last at 12:55:31; 499 of them "
          "not written",
          "crash: 2026-12-25 12:55:32 access violation (0xC0000005) reading 0x3C, thread 3, fault 2",
          "crash: at Tamrix.dll!displayInfo+0x4",
          "crash: fault 2 of thread 3: seen as it happened; what came of it follows in a line of its own",
          "crash: fault 2 of thread 3: a filter put in place over Tamrix.dll's called it; what came of the fault is "
          "not known yet",
          "crash: 2026-12-25 12:55:33 access violation (0xC0000005) reading 0x3C, thread 4, fault 3",
          "crash: at Tamrix.dll!displayInfo+0x4",
          "crash: fault 3 of thread 4: seen as it happened; what came of it follows in a line of its own",
          "crash: fault 3 of thread 4: a filter put in place over Tamrix.dll's called it; what came of the fault is "
          "not known yet",
          "crash: fault 3 of thread 4: the process is ending (the filter put in place over Tamrix.dll's did not "
          "resume the fault)"},
         {{"2026-12-25", "12:55:30", "access violation (0xC0000005) reading 0xDEAD003C, thread 276, fault 1",
           "Tamrix.dll!updateLinearMotion+0x2A", "", Crash::Outcome::GameWentOn, "fault 1 of thread 276",
           "the same fault 500 times, first at 12:55:30, last at 12:55:31; 499 of them not written"},
          {"2026-12-25", "12:55:32", "access violation (0xC0000005) reading 0x3C, thread 3, fault 2",
           "Tamrix.dll!displayInfo+0x4", "", Crash::Outcome::Seen, "fault 2 of thread 3", ""},
          {"2026-12-25", "12:55:33", "access violation (0xC0000005) reading 0x3C, thread 4, fault 3",
           "Tamrix.dll!displayInfo+0x4", "", Crash::Outcome::ProcessEnded, "fault 3 of thread 4", ""}}},
        // Cut short: a block begun again before its end, and one that ends
        // with the file; crash lines outside a block, or with a damaged time,
        // are no block.
        {{"crash: at Tamrix.dll+0x10", "crash: 2026-12-2 12:55:30 x", "crash: 2026-12-25 12:55 x", kCrashFirst,
          "crash: at the game's own code at 0x4A1234 (GAME.exe+0xA1234)", kCrashFirst, "crash: at Tamrix.dll+0x20"},
         {{"2026-12-25", "12:55:30", "access violation (0xC0000005) reading 0xDEAD003C, thread 276",
           "the game's own code at 0x4A1234 (GAME.exe+0xA1234)", "", Crash::Outcome::Unsaid, "", ""},
          {"2026-12-25", "12:55:30", "access violation (0xC0000005) reading 0xDEAD003C, thread 276", "Tamrix.dll+0x20",
           "", Crash::Outcome::Unsaid, "", ""}}},
    };
    // All cases share one report in front, so only the crash lines differ.
    for (const auto& c : cases) {
        std::string text = crlf({kFirst, "host: fits"});
        for (const char* line : c.lines) text += std::string(line) + "\r\n";
        const StartupReport r = read(text);
        // Ends the test on a wrong count, as the loop below uses the same index in both lists. The
        // count also shows that lines outside a block, or with a damaged date such as 2026-12-2,
        // open none.
        ASSERT_EQ(r.crashes.size(), c.crashes.size()) << text;
        for (std::size_t i = 0; i < c.crashes.size(); ++i) {
            EXPECT_EQ(r.crashes[i].date, c.crashes[i].date) << text;
            EXPECT_EQ(r.crashes[i].time, c.crashes[i].time) << text;
            // The fault number is part of this text when the opening line has one: "..., thread
            // 276, fault 1".
            EXPECT_EQ(r.crashes[i].what, c.crashes[i].what) << text;
            EXPECT_EQ(r.crashes[i].where, c.crashes[i].where) << text;
            // "none" means the log said that no hook had run; an empty text means there was no
            // such line. The host clock after the hook's name is cut off.
            EXPECT_EQ(r.crashes[i].hook, c.crashes[i].hook) << text;
            // Seen means the block promised a later outcome and none came; the filter's "not known
            // yet" leaves it so. An outcome for fault 7 of thread 3 does not touch fault 3 of that
            // thread. Unsaid is for a block that stops before any such line.
            EXPECT_EQ(r.crashes[i].outcome, c.crashes[i].outcome) << text;
            // Taken either from the end of an outcome line, after its semicolon, or from a line of
            // its own. In the second form the outcome must stay as it was: GameWentOn in the case
            // with 500 repeats.
            EXPECT_EQ(r.crashes[i].repeats, c.crashes[i].repeats) << text;
        }
    }
}

// Crash blocks have a wider bound than the report's own lines: they are looked for far past
// kStartupReportLimit, up to kTamrixLogLimit.
TEST(StartupLog, ACrashBlockAfterTheRequestLinesIsReadAndTheFileStaysBounded) {
    // With Log 2 the request lines run up to 1 MiB; the block after them is
    // read, and one past the most the module writes is not.
    std::string text = crlf({kFirst, "host: fits"});
    // Its length is used in the loop's condition, so the last whole line still ends below 1 MiB,
    // as in a log that has reached its cap.
    const std::string route = "route: 1918-07-01 open data\\a.dat -> its own file\r\n";
    while (text.size() + route.size() < 1024 * 1024) text += route;
    // The outcome is recognised without the bracketed reason that the longer form carries.
    text += crlf({kCrashFirst, "crash: at Tamrix.dll!displayInfo+0x4", "crash: the process is ending"});
    StartupReport r = read(text);
    // Must hold before crashes[0] is used below.
    ASSERT_EQ(r.crashes.size(), 1u);
    EXPECT_EQ(r.crashes[0].where, "Tamrix.dll!displayInfo+0x4");
    EXPECT_EQ(r.crashes[0].outcome, Crash::Outcome::ProcessEnded);

    // Pads the log with one long line of x up to the limit, so that whatever is appended next lies
    // wholly beyond it.
    text.resize(kTamrixLogLimit, 'x');
    // The empty first entry adds only a CR LF, which ends the line of x. The crash line then
    // starts a line of its own, and its place in the file is the only reason left for not reading
    // it.
    text += crlf({"", kCrashFirst, "crash: at Tamrix.dll+0x4", "crash: the process is ending"});
    r = read(text);
    // Still the first block alone; the text past the limit is left unread without the file being
    // refused.
    EXPECT_EQ(r.crashes.size(), 1u);
}

namespace {

// Reloads of Tamrix.ini while the game ran: counted, the last one with its
// changes and notes, a later line that the file was gone kept as the last
// word, and none of their "setting:" lines taken for the report's own.
TEST(StartupLog, ReloadLinesAfterTheReportAreReadAsReloads) {
    // The first setting: line belongs to the report. The ones after a reload: line belong to that
    // reload, even with a route: line in the same stretch of the log.
    const StartupReport r = read(crlf({
        kFirst,
        "host: fits",
        "setting: [Engine] A=60 (default)",
        "module: GAME.exe C:\\Games\\GAME.exe",
        "reload: 2026-12-24 16:31:00 Tamrix.ini read again: 1 setting changed",
        "setting: [Engine] Chances=100 (file: 250, taken as 100; was 20)",
        "route: 1918-07-01 open data\\x.dat -> its own file",
        "reload: 2026-12-24 16:32:10 Tamrix.ini read again: 1 setting changed, 1 not applied until a restart",
        "setting: [Wind] Velocity=25 (was 20)",
        "reload: [System] Info=0 needs a restart (start-up took 1); not applied",
    }));
    // The reload lines come after module:, so they neither make the report incomplete nor become
    // its last word.
    EXPECT_TRUE(r.whole);
    EXPECT_EQ(r.lastWord, "module");
    // The Chances line says "taken as 100" and would be listed here if it were read as part of the
    // report.
    EXPECT_TRUE(r.replaced.empty());
    // Three lines begin with "reload:", but the third has no date and time: it is a note on the
    // reload before it.
    EXPECT_EQ(r.reloads, 2u);
    EXPECT_EQ(r.lastReload.date, "2026-12-24");
    EXPECT_EQ(r.lastReload.time, "16:32:10");
    EXPECT_EQ(r.lastReload.what, "Tamrix.ini read again: 1 setting changed, 1 not applied until a restart");
    // Only the last reload's changes are kept. Chances, changed by the first one, is gone from the
    // list.
    EXPECT_EQ(r.lastReload.changes, (std::vector<std::string>{"[Wind] Velocity=25 (was 20)"}));
    EXPECT_EQ(r.lastReload.notes,
              (std::vector<std::string>{"[System] Info=0 needs a restart (start-up took 1); not applied"}));

    // Here the last dated reload: line tells of a missing file, not of a new reading.
    const StartupReport gone = read(crlf({
        kFirst,
        "module: GAME.exe C:\\Games\\GAME.exe",
        "reload: 2026-12-24 16:31:00 Tamrix.ini read again: 1 setting changed",
        "setting: [Engine] A=70 (was 60)",
        "reload: 2026-12-24 16:33:00 Tamrix.ini is gone (deleted or renamed away): the settings stay",
    }));
    // The missing file is not counted, as nothing was read from it.
    EXPECT_EQ(gone.reloads, 1u);
    // It still replaces the earlier reload as the latest news, so the count and lastReload can
    // speak of different lines.
    EXPECT_EQ(gone.lastReload.what, "Tamrix.ini is gone (deleted or renamed away): the settings stay");
    // A=70 belonged to the reading at 16:31:00; it must be cleared, or it would appear as a change
    // made when the file vanished.
    EXPECT_TRUE(gone.lastReload.changes.empty());
}

}  // namespace
