// The crash report under Wine: crash_host.exe (crash/crash_host.cpp) loads
// the DLL and faults one way, in a process of its own, with Log 1 and then
// with Log 0. The exit code (and what the game printed) must be the same
// both times: the module changes nothing of what follows a fault. With Log 1
// Tamrix.log holds the block the fault asks for, or none.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win32/crash/wine_debugger.h"

namespace {

struct CrashRun {
    DWORD exitCode;
    std::string output;  // what the game printed
    std::string log;     // Tamrix.log, empty when there is none
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

CrashRun runInFolder(const std::string& folder, const std::string& which, int log, bool logIsFolder = false);

// Runs the case in a folder of its own, made anew; logIsFolder: Tamrix.log
// there is a folder, so the log cannot be written.
CrashRun runCase(const std::string& which, int log, bool logIsFolder = false) {
    const std::string folder = "crash-" + which + (logIsFolder ? "-unwritable" : "") + "-log" + std::to_string(log);
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* file : {"Tamrix.log", "TamrixCrash.log", "Tamrix.ini", "output.txt"})
        DeleteFileA((folder + "\\" + file).c_str());
    if (logIsFolder) CreateDirectoryA((folder + "\\Tamrix.log").c_str(), nullptr);
    return runInFolder(folder, which, log, logIsFolder);
}

// Runs the case in the folder as it is (a later start of the same game).
CrashRun runInFolder(const std::string& folder, const std::string& which, int log, bool logIsFolder) {
    switchOffWinesDebugger();
    CopyFileA(TAMRIX_FAULT_MODULE_PATH, (folder + "\\FaultModule.dll").c_str(), FALSE);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::string outputPath = folder + "\\output.txt";
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    std::string line = std::string("\"") + TAMRIX_CRASH_HOST_PATH + "\" " + which + " " + std::to_string(log);
    std::vector<char> commandLine(line.begin(), line.end());
    commandLine.push_back('\0');
    CrashRun run{0xFFFFFFFF, "", ""};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start " << TAMRIX_CRASH_HOST_PATH;
        CloseHandle(output);
        return run;
    }
    WaitForSingleObject(process.hProcess, 120000);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(output);
    run.output = readFile(outputPath);
    if (!logIsFolder) run.log = readFile(folder + "\\Tamrix.log");
    return run;
}

// The log's crash blocks, each its lines in order and then the lines of its
// outcome. A block begins with the line of its time and ends with the line
// "crash: fault N of thread T: ...; what came of it follows in a line of its
// own"; an outcome line "crash: fault N of thread T: ..." follows later. A
// crash line between, a line of another kind among them, a block without
// its last line or an outcome line of no block is broken.
struct Blocks {
    std::vector<std::vector<std::string>> whole;
    int broken = 0;
    int outcomes = 0;  // outcome lines, each tied to a block
};

constexpr const char* kFollows = "; what came of it follows in a line of its own";

std::string tieOf(const std::string& line) {
    if (line.rfind("crash: fault ", 0) != 0) return "";
    const std::size_t colon = line.find(": ", 13);
    return colon == std::string::npos ? "" : line.substr(0, colon + 2);
}

Blocks crashBlocks(const std::string& log) {
    Blocks blocks;
    std::vector<std::string> current;
    bool open = false;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool crash = line.rfind("crash: ", 0) == 0;
        const bool first = crash && line.size() > 12 && std::isdigit(static_cast<unsigned char>(line[7])) &&
                           std::isdigit(static_cast<unsigned char>(line[10])) && line[11] == '-';
        const std::string tie = tieOf(line);
        const bool tail = !tie.empty() && line.size() > std::strlen(kFollows) &&
                          line.compare(line.size() - std::strlen(kFollows), std::string::npos, kFollows) == 0;
        if (first) {
            if (open) ++blocks.broken;
            current = {line};
            open = true;
        } else if (open && crash) {
            current.push_back(line);
            if (tail) {
                blocks.whole.push_back(current);
                open = false;
            }
        } else if (!tie.empty()) {
            // The outcome goes with the last block of its fault.
            bool tied = false;
            for (auto block = blocks.whole.rbegin(); block != blocks.whole.rend() && !tied; ++block)
                if (tieOf(block->back()) == tie) {
                    block->push_back(line);
                    tied = true;
                }
            if (tied) ++blocks.outcomes;
            else ++blocks.broken;
        } else if (crash || open) {
            ++blocks.broken;
            open = false;
        }
    }
    if (open) ++blocks.broken;
    return blocks;
}

bool blockHas(const std::vector<std::string>& block, const std::string& text) {
    for (const std::string& line : block)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

std::string joined(const std::vector<std::string>& block) {
    std::string text;
    for (const std::string& line : block) text += line + "\n";
    return text;
}

// Under Wine a stack overflow that nothing handles overflows once more in
// Wine's own search for a debugger, which ends the process with 0 (Windows
// ends it with 0xC00000FD): there the code is only compared with Log 0's.
constexpr DWORD kWhateverWineLeaves = 0xFFFFFFFE;

struct CrashCase {
    const char* name;
    int log;               // the run's Log besides the one with Log 0
    DWORD exitCode;        // what the fault leaves, with or without the module
    int blocks;            // crash blocks in Tamrix.log with Log 1
    const char* inBlock[4];  // texts the block holds
};

constexpr const char* kSeenFirst = ": seen as it happened; what came of it follows";

const CrashCase kCases[] = {
    {"hook", 1, 0xC0000005, 1,
     {"access violation (0xC0000005) reading 0xDEAD003C", "crash: at Tamrix.dll!updateLinearMotion+0x",
      "crash: last hook on this thread: the motion hook (updateLinearMotion), host clock",
      ": the process is ending (the fault was not caught)"}},
    {"patched-site", 1, 0xC0000005, 1,
     {"reading 0xDEAD003C", "crash: at the game's code at 0x5078A7, in bytes Tamrix.dll patched (jam clearing)",
      ": the process is ending (the fault was not caught)", "crash: registers EAX="}},
    {"host-code", 1, 0xC0000005, 1,
     {"writing 0x10", "crash: at the game's own code at 0x", "(crash_host.exe+0x", ": the process is ending (the fault was not caught)"}},
    {"other-module", 1, 0xC0000005, 1,
     {"writing 0x0,", "crash: at FaultModule.dll+0x", "(version 2.5.0.1)", "crash: stack: the game's own code at"}},
    {"host-catches-own", 1, 0, 0, {}},
    {"host-catches-patched-site", 1, 0, 1,
     {"crash: at the game's code at 0x5078A7, in bytes Tamrix.dll patched (jam clearing)", kSeenFirst,
      ": the game went on (it caught the fault)"}},
    {"host-catches-hook", 1, 0, 1,
     {"crash: at Tamrix.dll!updateLinearMotion+0x", ": the game went on (it caught the fault)",
      "crash: stack: the game's code at 0x4068C", "in bytes Tamrix.dll patched (motion hook)"}},
    {"games-filter", 1, 0xC0000005, 1,
     {"crash: at Tamrix.dll!updateLinearMotion+0x", ": seen as it happened; what came of it follows"}},
    {"routed-open", 2, 0xC0000005, 1,
     {"reading 0xDEAD0000", "crash: at Tamrix.dll!",
      "crash: last hook on this thread: the file routing (RoutedCreateFileA)", ": the process is ending (the fault was not caught)"}},
    {"stack-overflow", 1, kWhateverWineLeaves, 1,
     {"stack overflow (0xC00000FD)", "crash: at the game's own code at 0x", ": the process is ending (the fault was not caught)",
      "on the stack: the game's own code at"}},
    // The same at the stack guarantee a thread has by default.
    {"stack-overflow-default", 1, kWhateverWineLeaves, 1,
     {"stack overflow (0xC00000FD)", "crash: at the game's own code at 0x", ": the process is ending",
      "on the stack: the game's own code at"}},
    // Exceptions of the warning class are no faults: a breakpoint in bytes
    // the module patched and a single step in its code, caught and not, and
    // a warning raised by the game, get no block.
    {"breakpoint-in-patched-site", 1, 0x80000003, 0, {}},
    {"breakpoint-caught", 1, 0, 0, {}},
    {"single-step-in-module", 1, 0x80000004, 0, {}},
    {"single-step-caught", 1, 0, 0, {}},
    {"warning-raised", 1, 0x8000000A, 0, {}},
};

TEST(CrashReport, EachFaultEndsAsWithoutTheModuleAndLogsWhatItAsks) {
    for (const CrashCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const CrashRun without = runCase(c.name, 0);
        const CrashRun with = runCase(c.name, c.log);
        if (c.exitCode != kWhateverWineLeaves) EXPECT_EQ(with.exitCode, c.exitCode);
        EXPECT_EQ(with.exitCode, without.exitCode);
        EXPECT_EQ(with.output, without.output);
        EXPECT_EQ(without.log, "");
        const Blocks blocks = crashBlocks(with.log);
        EXPECT_EQ(blocks.broken, 0) << with.log;
        ASSERT_EQ(static_cast<int>(blocks.whole.size()), c.blocks) << with.log;
        for (const char* text : c.inBlock)
            if (text != nullptr) EXPECT_TRUE(blockHas(blocks.whole[0], text)) << text << "\n" << joined(blocks.whole[0]);
        if (c.blocks == 1) EXPECT_LE(blocks.whole[0].size(), 24u);
    }
}

TEST(CrashReport, TheBlockIsWrittenWhileAnotherThreadHoldsTheHeap) {
    const CrashRun without = runCase("heap-held", 0);
    const CrashRun with = runCase("heap-held", 1);
    EXPECT_EQ(with.exitCode, 0xC0000005u);
    EXPECT_EQ(with.exitCode, without.exitCode);
    EXPECT_EQ(readFile("crash-heap-held-log1\\heap-held.txt"), "written while the heap was held");
    EXPECT_EQ(crashBlocks(with.log).whole.size(), 1u) << with.log;
}

TEST(CrashReport, TheFilterThereBeforeStartUpIsCalledAfterTheBlock) {
    const CrashRun without = runCase("filter-before", 0);
    const CrashRun with = runCase("filter-before", 1);
    EXPECT_EQ(with.exitCode, 0xC0000005u);
    EXPECT_EQ(with.exitCode, without.exitCode);
    EXPECT_EQ(with.output, without.output);
    EXPECT_NE(with.output.find("the game's filter ran"), std::string::npos) << with.output;
    const Blocks blocks = crashBlocks(with.log);
    ASSERT_EQ(blocks.whole.size(), 1u) << with.log;
    EXPECT_TRUE(blockHas(blocks.whole[0], ": the process is ending (the fault was not caught)")) << with.log;
}

TEST(CrashReport, TheGamesFilterInstalledAfterStartUpIsTheOneThatRuns) {
    const CrashRun with = runCase("games-filter", 1);
    EXPECT_NE(with.output.find("the game's filter ran"), std::string::npos) << with.output;
    EXPECT_EQ(with.output.find("the game went on"), std::string::npos);
}

TEST(CrashReport, TwoThreadsFaultingAtOnceEachWriteOneWholeBlock) {
    const CrashRun without = runCase("two-threads", 0);
    const CrashRun with = runCase("two-threads", 1);
    EXPECT_EQ(with.exitCode, 0xC0000005u);
    EXPECT_EQ(with.exitCode, without.exitCode);
    const Blocks blocks = crashBlocks(with.log);
    EXPECT_EQ(blocks.broken, 0) << with.log;
    // The crash waits for the other thread's block only a few milliseconds:
    // on a loaded machine the second thread may not have reached the handler
    // by the time the first one's fault ends the process, and then there is
    // one block. Never more, and never one broken by the other's.
    ASSERT_GE(blocks.whole.size(), 1u) << with.log;
    ASSERT_LE(blocks.whole.size(), 2u) << with.log;
    // Each fault reached the filter or was on its way there when the
    // other's ended the process: neither may be said to have been caught.
    int ending = 0;
    for (const auto& block : blocks.whole) {
        EXPECT_TRUE(blockHas(block, "crash: at Tamrix.dll!updateLinearMotion+0x")) << joined(block);
        EXPECT_FALSE(blockHas(block, "went on")) << joined(block);
        EXPECT_FALSE(blockHas(block, "caught its fault")) << joined(block);
        ending += blockHas(block, ": the process is ending (the fault was not caught)");
    }
    EXPECT_GE(ending, 1) << with.log;
}

// When the game is at its worst: faults caught in a loop, a page whose
// rights change under the handler, the game's own filter, a kill, a worker
// thread that goes on, a filter that resumes, a filter left calling an
// unloaded module's. Each case against its run with Log 0; each block of
// the log whole, each outcome tied to its block. A hang fails by the time-out.
struct Said {
    int block;  // the block (in the log's order) and its outcome lines
    const char* text;
};
struct WorstCase {
    const char* name;
    DWORD exitCode;
    int blocks;
    Said said[8];
    Said notSaid[2];
};

constexpr const char* kEnding = ": the process is ending (the fault was not caught)";
constexpr const char* kSeen = ": seen as it happened; what came of it follows";
constexpr const char* kNotCaught = ": not caught by the game; what came of it follows";

constexpr const char* kWentOn = ": the game went on (it caught the fault)";
constexpr const char* kOverCalled =
    ": a filter put in place over Tamrix.dll's called it; what came of the fault is not known yet";

const WorstCase kWorstCases[] = {
    // 300 caught faults in the hook while FaultModule.dll's code page flips,
    // then the crash in a patched site: nothing stalls, the crash is logged,
    // and the game catches no fault but its own (crash_host.exe prints one).
    {"page-flips", 0xC0000005, 2,
     {{0, kWentOn}, {0, ": the same fault 300 times, first at "}, {0, "; 299 of them not written"},
      {1, "in bytes Tamrix.dll patched (jam clearing)"}, {1, kEnding}},
     {}},
    // Ten caught faults at two sites take no room of the fatal one's: a
    // block for each site, its repeats counted.
    {"ten-caught-then-fatal", 0xC0000005, 3,
     {{0, kWentOn}, {0, ": the same fault 5 times"}, {1, kWentOn}, {1, ": the same fault 5 times"},
      {2, "crash: at the game's own code at 0x"}, {2, kEnding}},
     {}},
    {"thousand-caught", 0, 1,
     {{0, kSeen}, {0, kWentOn}, {0, ": the same fault 1000 times, first at "}, {0, "; 999 of them not written"}},
     {}},
    // Alternating between two sites: a block for each, the rest counted.
    {"thousand-alternating", 0, 2,
     {{0, "crash: at Tamrix.dll!updateLinearMotion+0x"}, {0, kWentOn}, {0, ": the same fault 500 times, first at "},
      {0, "; 499 of them not written"}, {1, "in bytes Tamrix.dll patched (jam clearing)"}, {1, kWentOn},
      {1, ": the same fault 500 times, first at "}, {1, "; 499 of them not written"}},
     {}},
    // The game's filter on top, calling nobody: twenty caught faults, one
    // block, their count said before the next block; the fault that ends
    // the process, one block, its outcome unsaid.
    {"games-filter-twenty-caught", 0xC0000005, 2,
     {{0, kWentOn}, {0, ": the same fault 20 times"}, {1, "in bytes Tamrix.dll patched (jam clearing)"}, {1, kSeen}},
     {{1, "the process"}}},
    // The game's filter put in place after start-up calls the module's, then
    // mends the fault and goes on: the module cannot know what that filter
    // does, says so, and says the game went on once it did.
    {"filter-above-resumes", 0, 1,
     {{0, kSeen}, {0, kOverCalled}, {0, ": the game went on (after the filter put in place over Tamrix.dll's)"}},
     {{0, "the process"}}},
    // The same filter letting the process end: nothing said that was not seen.
    {"filter-above-ends", 0xC0000005, 1, {{0, kSeen}, {0, kOverCalled}}, {{0, "the process is ending"}, {0, "went on"}}},
    // The same filter ending the process from inside itself: the module
    // sees the process end while the fault is still being handled.
    {"filter-above-exits", 3, 1,
     {{0, kSeen}, {0, kOverCalled},
      {0, ": the process is ending (the filter put in place over Tamrix.dll's did not resume the fault)"}},
     {{0, "went on"}}},
    // Three caught faults in the hook, then the same fault not caught: its
    // block is written as it ends the process, as the last of four.
    {"hook-caught-three-then-fatal", 0xC0000005, 2,
     {{0, kSeen}, {0, kWentOn}, {1, "crash: the same fault 4 times, first at "}, {1, kNotCaught}, {1, kEnding},
      {1, "; 2 of them not written"}},
     {{1, "went on"}}},
    // The filter there before start-up resumes three faults of the game's
    // code at one site and lets the fourth end the process: the resumed
    // ones are caught faults, counted; the fourth has its block, with its
    // own registers (EDX is the fault's number).
    {"earlier-filter-resumes-three", 0xC0000005, 2,
     {{0, kNotCaught}, {0, ": the game went on (the filter that was there before Tamrix.dll's resumed it)"},
      {0, " EDX=0x00000001 "}, {1, " EDX=0x00000004 "}, {1, "crash: the same fault 4 times, first at "}, {1, kEnding},
      {1, "; 2 of them not written"}},
     {{1, "went on"}}},
    {"caught-then-killed", 7, 1, {{0, "crash: at Tamrix.dll!updateLinearMotion+0x"}, {0, kSeen}}, {{0, "went on"}}},
    {"worker-caught-main-crashes", 0xC0000005, 2,
     {{0, "crash: at Tamrix.dll!updateLinearMotion+0x"},
      {0, ": the thread caught its fault and was still running when the process ended"},
      {1, kNotCaught}, {1, kEnding}},
     {{0, "the process is ending"}}},
    {"filter-resumes", 0, 1,
     {{0, kSeen}, {0, ": the game went on (the filter that was there before Tamrix.dll's resumed it)"}},
     {{0, "the process"}}},
    // The module's filter under the game's, then FreeLibrary: the game's
    // filter still runs to its end; the module writes nothing more.
    {"chain-then-free", 0xC0000005, 0, {}, {}},
};

TEST(CrashReport, AtTheGamesWorstEveryBlockIsWrittenAndSaysWhatIsSo) {
    for (const WorstCase& c : kWorstCases) {
        SCOPED_TRACE(c.name);
        const CrashRun without = runCase(c.name, 0);
        const CrashRun with = runCase(c.name, 1);
        EXPECT_EQ(with.exitCode, c.exitCode);
        EXPECT_EQ(with.exitCode, without.exitCode);
        EXPECT_EQ(with.output, without.output);
        const Blocks blocks = crashBlocks(with.log);
        EXPECT_EQ(blocks.broken, 0) << with.log;
        ASSERT_EQ(static_cast<int>(blocks.whole.size()), c.blocks) << with.log;
        for (const Said& said : c.said)
            if (said.text != nullptr)
                EXPECT_TRUE(blockHas(blocks.whole[said.block], said.text)) << said.text << "\n" << with.log;
        for (const Said& said : c.notSaid)
            if (said.text != nullptr)
                EXPECT_FALSE(blockHas(blocks.whole[said.block], said.text)) << said.text << "\n" << with.log;
    }
    EXPECT_NE(runCase("chain-then-free", 1).output.find("the game's filter ran to its end"), std::string::npos);
}

// The module's own code overflows the stack (the request log's wrapper,
// whose frame the stack probe commits), at the default guarantee: the block
// is written and names the probe; without the module nothing overflows.
TEST(CrashReport, AStackOverflowInTheModulesOwnCodeIsWrittenAndNamed) {
    const CrashRun without = runCase("stack-overflow-in-module", 0);
    const CrashRun with = runCase("stack-overflow-in-module", 2);
    EXPECT_EQ(without.exitCode, 0u);
    EXPECT_NE(without.output.find("the game went on"), std::string::npos);
    const Blocks blocks = crashBlocks(with.log);
    EXPECT_EQ(blocks.broken, 0) << with.log;
    ASSERT_EQ(blocks.whole.size(), 1u) << with.log;
    for (const char* text : {"stack overflow (0xC00000FD)", "crash: at Tamrix.dll!___chkstk_ms+0x",
                             "crash: last hook on this thread: the file routing (RoutedFindFirstFileA)",
                             "on the stack: Tamrix.dll!loggedFindFirstFileA+0x", ": the process is ending"})
        EXPECT_TRUE(blockHas(blocks.whole[0], text)) << text << "\n" << with.log;
}

// The next starts keep the crash: the block is in TamrixCrash.log, and each
// report after it says how many starts ago it was.
TEST(CrashReport, TheCrashIsKeptAcrossTheNextStarts) {
    const CrashRun crashed = runCase("hook", 1);
    const std::string folder = "crash-hook-log1";
    ASSERT_EQ(crashBlocks(crashed.log).whole.size(), 1u) << crashed.log;
    for (const char* ago : {"1 start ago", "2 starts ago"}) {
        const CrashRun next = runInFolder(folder, "none", 1, false);
        EXPECT_EQ(next.exitCode, 0u);
        EXPECT_NE(next.log.find("\r\nearlier crash: TamrixCrash.log, " + std::string(ago) + "\r\n"), std::string::npos)
            << next.log;
        EXPECT_EQ(crashBlocks(next.log).whole.size(), 0u) << next.log;
        EXPECT_EQ(readFile(folder + "\\TamrixCrash.log"), crashed.log);
    }
}

// Six threads faulting in the module's code at once, each catching it: six
// whole blocks, each of one thread from its first line to its outcome (two
// handlers composing in one buffer would mix them), in several runs.
TEST(CrashReport, ThreadsFaultingAtOnceEachWriteTheirOwnBlock) {
    for (int run = 0; run < 4; ++run) {
        const CrashRun with = runCase("six-threads-catch-at-once", 1);
        EXPECT_EQ(with.exitCode, 0u);
        const Blocks blocks = crashBlocks(with.log);
        EXPECT_EQ(blocks.broken, 0) << with.log;
        ASSERT_EQ(blocks.whole.size(), 6u) << with.log;
        for (const auto& block : blocks.whole) {
            const std::size_t thread = block.front().find(", thread ");
            ASSERT_NE(thread, std::string::npos) << joined(block);
            const std::string id = block.front().substr(thread + 9, block.front().find(',', thread + 9) - thread - 9);
            EXPECT_TRUE(blockHas(block, " of thread " + id + ": seen as it happened")) << joined(block);
            EXPECT_TRUE(blockHas(block, " of thread " + id + ": the game went on (it caught the fault)"))
                << joined(block);
            EXPECT_TRUE(blockHas(block, "crash: at Tamrix.dll!updateLinearMotion+0x")) << joined(block);
            EXPECT_EQ(block.size(), static_cast<std::size_t>(std::count_if(block.begin(), block.end(), [](const std::string& l) {
                          return l.rfind("crash: ", 0) == 0;
                      })));
        }
    }
}

// A return address after `call [reg+index*scale+disp8]` (FF 54 88 04) is
// one: the frame-pointer chain of the faulting frame goes through it.
TEST(CrashReport, AReturnAfterAnIndexedCallIsOnTheStack) {
    const CrashRun without = runCase("indexed-call", 0);
    const CrashRun with = runCase("indexed-call", 1);
    EXPECT_EQ(with.exitCode, 0xC0000005u);
    EXPECT_EQ(with.output, without.output);
    const std::string said = "after the indexed call: ";
    const std::size_t at = with.output.find(said);
    ASSERT_NE(at, std::string::npos) << with.output;
    std::string place = with.output.substr(at + said.size(), with.output.find('\n', at) - at - said.size());
    if (!place.empty() && place.back() == '\r') place.pop_back();
    const Blocks blocks = crashBlocks(with.log);
    ASSERT_EQ(blocks.whole.size(), 1u) << with.log;
    EXPECT_TRUE(blockHas(blocks.whole[0], "crash: stack: the game's own code at 0x")) << with.log;
    EXPECT_TRUE(blockHas(blocks.whole[0], "(" + place + ")")) << place << "\n" << with.log;
    for (const std::string& line : blocks.whole[0])
        if (line.find("(" + place + ")") != std::string::npos) EXPECT_EQ(line.rfind("crash: stack: ", 0), 0u) << line;
}

// Eight threads log 200 routed opens each at once (Log 2), every name its
// own: each line is in the log once and whole, none broken by another.
TEST(CrashReport, ManyThreadsAppendingEachWriteTheirLinesWhole) {
    const CrashRun with = runCase("many-threads-append", 2);
    EXPECT_EQ(with.exitCode, 0u);
    std::vector<int> seen(8 * 200, 0);
    int broken = 0;
    std::istringstream lines(with.log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(".missing") == std::string::npos) continue;
        int thread = -1, name = -1, end = 0;
        const bool whole = !line.empty() && line.back() == '\r' && line.rfind("route: ", 0) == 0 &&
                           std::sscanf(line.c_str() + line.find(" t"), " t%d-n%d.missing ->%n", &thread, &name, &end) == 2 &&
                           end > 0 && thread >= 0 && thread < 8 && name >= 0 && name < 200 &&
                           line.find(".missing", line.find(".missing") + 1) == std::string::npos;
        if (whole) ++seen[thread * 200 + name];
        else ++broken;
        if (!whole && broken < 5) ADD_FAILURE() << "broken: " << line;
    }
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 8 * 200) << with.log.substr(0, 4096);
}

// A full disk between two faults (run by win32.crash_full_disk, which
// mounts a small tmpfs under the Wine drive and names its folder in
// TAMRIX_FULL_DISK_FOLDER): a caught fault, then the disk filled and a
// fault whose block cannot be written, then room again and a fault that
// ends the process. No run of zero bytes is left, nor a broken block (what
// of the failed write reached the disk became a line of its own), and the
// last block is whole and read as such.
TEST(CrashReport, AFullDiskBetweenTwoFaultsLeavesNoHole) {
    const char* folder = std::getenv("TAMRIX_FULL_DISK_FOLDER");
    if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "run by win32.crash_full_disk on a tmpfs of its own";
    const std::string run = std::string(folder) + "\\crash";
    CreateDirectoryA(run.c_str(), nullptr);
    for (const char* file : {"Tamrix.log", "Tamrix.ini", "output.txt", "filler.bin"}) DeleteFileA((run + "\\" + file).c_str());
    const CrashRun with = runInFolder(run, "full-disk-between-faults", 1, false);
    EXPECT_EQ(with.exitCode, 0xC0000005u);
    EXPECT_EQ(with.log.find('\0'), std::string::npos) << "a run of zero bytes at " << with.log.find('\0');
    const Blocks blocks = crashBlocks(with.log);
    EXPECT_EQ(blocks.broken, 0) << with.log;
    ASSERT_GE(blocks.whole.size(), 2u) << with.log;
    EXPECT_TRUE(blockHas(blocks.whole.front(), "crash: at Tamrix.dll!updateLinearMotion+0x")) << with.log;
    EXPECT_TRUE(blockHas(blocks.whole.back(), "crash: at the game's own code at 0x")) << with.log;
    EXPECT_TRUE(blockHas(blocks.whole.back(), kEnding)) << with.log;
    EXPECT_FALSE(blockHas(blocks.whole.back(), "jam clearing")) << with.log;
}

TEST(CrashReport, AnUnwritableLogChangesNothing) {
    const CrashRun without = runCase("hook", 0, true);
    const CrashRun with = runCase("hook", 1, true);
    EXPECT_EQ(with.exitCode, 0xC0000005u);
    EXPECT_EQ(with.exitCode, without.exitCode);
    EXPECT_EQ(with.output, without.output);
}

}  // namespace
