// The crash report under Wine: crash_host.exe (crash/crash_host.cpp) loads
// the DLL and faults one way, in a process of its own, with Log 1 and then
// with Log 0. The exit code (and what the game printed) must be the same
// both times: the module changes nothing of what follows a fault. With Log 1
// Tamrix.log holds the block the fault asks for, or none.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// Wine starts its debugger on a fault that nothing handles: switched off in
// the test prefix, the process ends with the fault's code as on Windows
// without a debugger.
void switchOffWinesDebugger() {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, "Debugger", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1);
    RegSetValueExA(key, "Auto", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2);
    RegCloseKey(key);
}

// Runs the case in a folder of its own, made anew; logIsFolder: Tamrix.log
// there is a folder, so the log cannot be written.
CrashRun runCase(const std::string& which, int log, bool logIsFolder = false) {
    const std::string folder = "crash-" + which + (logIsFolder ? "-unwritable" : "") + "-log" + std::to_string(log);
    switchOffWinesDebugger();
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const char* file : {"Tamrix.log", "Tamrix.ini", "output.txt"}) DeleteFileA((folder + "\\" + file).c_str());
    if (logIsFolder) CreateDirectoryA((folder + "\\Tamrix.log").c_str(), nullptr);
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

// The log's crash blocks, each its lines in order. A block begins with the
// line of its time and ends with the line of what came of it; a crash line
// between, or a line of another kind among them, is a broken block.
struct Blocks {
    std::vector<std::vector<std::string>> whole;
    int broken = 0;
};

bool isOutcome(const std::string& line) {
    return line.rfind("crash: the process is ending", 0) == 0 || line.rfind("crash: the game went on", 0) == 0 ||
           line.rfind("crash: the game's own crash handler", 0) == 0;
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
        if (first) {
            if (open) ++blocks.broken;
            current = {line};
            open = true;
        } else if (crash) {
            if (!open) {
                ++blocks.broken;
                continue;
            }
            current.push_back(line);
            if (isOutcome(line)) {
                blocks.whole.push_back(current);
                open = false;
            }
        } else if (open) {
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

const CrashCase kCases[] = {
    {"hook", 1, 0xC0000005, 1,
     {"access violation (0xC0000005) reading 0xDEAD003C", "crash: at Tamrix.dll!updateLinearMotion+0x",
      "crash: last hook on this thread: the motion hook (updateLinearMotion), host clock",
      "crash: the process is ending"}},
    {"patched-site", 1, 0xC0000005, 1,
     {"reading 0xDEAD003C", "crash: at the game's code at 0x5078A7, in bytes Tamrix.dll patched (jam clearing)",
      "crash: the process is ending", "crash: registers EAX="}},
    {"host-code", 1, 0xC0000005, 1,
     {"writing 0x10", "crash: at the game's own code at 0x", "(crash_host.exe+0x", "crash: the process is ending"}},
    {"other-module", 1, 0xC0000005, 1,
     {"writing 0x0,", "crash: at FaultModule.dll+0x", "(version 2.5.0.1)", "crash: stack: the game's own code at"}},
    {"host-catches-own", 1, 0, 0, {}},
    {"host-catches-hook", 1, 0, 1,
     {"crash: at Tamrix.dll!updateLinearMotion+0x", "crash: the game went on (it caught the fault)",
      "crash: stack: the game's code at 0x4068C", "in bytes Tamrix.dll patched (motion hook)"}},
    {"games-filter", 1, 0xC0000005, 1,
     {"crash: at Tamrix.dll!updateLinearMotion+0x", "crash: the game's own crash handler decides what comes next (the game put it in place)"}},
    {"routed-open", 2, 0xC0000005, 1,
     {"reading 0xDEAD0000", "crash: at Tamrix.dll!",
      "crash: last hook on this thread: the file routing (RoutedCreateFileA)", "crash: the process is ending"}},
    {"stack-overflow", 1, kWhateverWineLeaves, 1,
     {"stack overflow (0xC00000FD)", "crash: at the game's own code at 0x", "crash: the process is ending",
      "crash: stack: the game's own code at"}},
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
        if (c.blocks == 1) EXPECT_LE(blocks.whole[0].size(), 22u);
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
    EXPECT_TRUE(blockHas(blocks.whole[0], "crash: the process is ending")) << with.log;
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
    ASSERT_EQ(blocks.whole.size(), 2u) << with.log;
    for (const auto& block : blocks.whole) {
        EXPECT_TRUE(blockHas(block, "crash: at Tamrix.dll!updateLinearMotion+0x")) << joined(block);
        EXPECT_TRUE(blockHas(block, "crash: the process is ending")) << joined(block);
    }
}

TEST(CrashReport, AnUnwritableLogChangesNothing) {
    const CrashRun without = runCase("hook", 0, true);
    const CrashRun with = runCase("hook", 1, true);
    EXPECT_EQ(with.exitCode, 0xC0000005u);
    EXPECT_EQ(with.exitCode, without.exitCode);
    EXPECT_EQ(with.output, without.output);
}

}  // namespace
