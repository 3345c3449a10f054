// The crash kept across starts under Wine: crash_host.exe (crash/crash_host.cpp)
// started in a folder of its own, again and again as a player starts the
// game, with a viewer holding a log open (this process, with the sharing of
// the viewer it stands for), with a second game in the same folder, and
// with a Log 2 log whose block stands amid 250 KB of requests. Whatever
// holds what, no log holding a crash block is emptied or overwritten.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "win32/crash/wine_debugger.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A game started in the folder; finish() waits for it (two minutes at most).
class Game {
public:
    Game(const std::string& folder, const char* which, int log) {
        std::string line = std::string("\"") + TAMRIX_CRASH_HOST_PATH + "\" " + which + " " + std::to_string(log);
        std::vector<char> commandLine(line.begin(), line.end());
        commandLine.push_back('\0');
        // What the game prints is not looked at here.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        output_ = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output_;
        startup.hStdError = output_;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                            &process_))
            ADD_FAILURE() << "cannot start " << line;
    }
    DWORD finish() {
        DWORD code = 0xFFFFFFFF;
        if (process_.hProcess == nullptr) return code;
        WaitForSingleObject(process_.hProcess, 120000);
        GetExitCodeProcess(process_.hProcess, &code);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
        process_.hProcess = nullptr;
        return code;
    }
    ~Game() {
        finish();
        if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
    }

private:
    PROCESS_INFORMATION process_{};
    HANDLE output_ = INVALID_HANDLE_VALUE;
};

class KeptCrashUnderWine : public testing::Test {
protected:
    // A folder made anew for the test.
    std::string folder(const std::string& name) {
        switchOffWinesDebugger();
        folder_ = "kept-" + name;
        CreateDirectoryA(folder_.c_str(), nullptr);
        for (const char* file : {"Tamrix.log", "Tamrix2.log", "Tamrix3.log", "Tamrix4.log", "TamrixCrash.log",
                                 "TamrixCaught.log", "Tamrix.ini", "go-on.txt"}) {
            SetFileAttributesA(in(file).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(in(file).c_str());
        }
        return folder_;
    }
    std::string in(const char* file) const { return folder_ + "\\" + file; }
    std::string file(const char* name) const { return exists(in(name)) ? contents(in(name)) : "<none>"; }
    DWORD play(const char* which, int log = 1) { return Game(folder_, which, log).finish(); }
    std::string folder_;
};

bool holdsBlock(const std::string& log) { return log.find("\r\ncrash: 1") != std::string::npos || log.find("\r\ncrash: 2") != std::string::npos; }
bool startReport(const std::string& log) { return log.rfind("Tamrix ", 0) == 0 && log.find("\r\nmodule: ") != std::string::npos; }

// A viewer's sharing, as Notepad, a log tail or tamrix status open the file.
constexpr DWORD kReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kRead = FILE_SHARE_READ;
constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A viewer holds the crashed game's Tamrix.log as the player starts it
// again: without sharing deletion the crash stays in Tamrix.log and the
// start writes Tamrix2.log; sharing it, the crash is kept as
// TamrixCrash.log. Either way the start has its log and handlers, and the
// start after the viewer closed keeps the crash, counted from its start.
TEST_F(KeptCrashUnderWine, AViewerOfTheCrashedLog) {
    const struct {
        DWORD sharing;
        const char* keptIn;
        const char* writes;
    } cases[] = {{kReadWrite, "Tamrix.log", "Tamrix2.log"}, {kRead, "Tamrix.log", "Tamrix2.log"}, {kAll, "TamrixCrash.log", "Tamrix.log"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sharing);
        folder("viewer-" + std::to_string(c.sharing));
        EXPECT_EQ(play("hook"), 0xC0000005u);
        const std::string crashed = file("Tamrix.log");
        ASSERT_TRUE(holdsBlock(crashed)) << crashed;
        HANDLE viewer = CreateFileA(in("Tamrix.log").c_str(), GENERIC_READ, c.sharing, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
        // The next start crashes too: its handlers are there.
        EXPECT_EQ(play("hook"), 0xC0000005u);
        CloseHandle(viewer);
        EXPECT_EQ(file(c.keptIn), crashed);
        const std::string next = file(c.writes);
        EXPECT_TRUE(startReport(next) && holdsBlock(next)) << next;
        if (std::string(c.writes) != "Tamrix.log") {
            EXPECT_NE(next.find("\r\nearlier crash: Tamrix.log, 1 start ago\r\n"), std::string::npos) << next;
            EXPECT_NE(next.find("\r\nkept: the crash in Tamrix.log stays there: it cannot be renamed TamrixCrash.log ("),
                      std::string::npos) << next;
            EXPECT_NE(next.find("\r\nlog: this start writes Tamrix2.log\r\n"), std::string::npos) << next;
        }
        // Two crashes now, each in a log of its own; the later is kept, the
        // earlier dropped as a kept crash is by the next.
        play("none");
        const std::string last = file("Tamrix.log");
        EXPECT_EQ(file("TamrixCrash.log"), next);
        EXPECT_NE(last.find("\r\nearlier crash: TamrixCrash.log, 1 start ago\r\n"), std::string::npos) << last;
    }
}

// A viewer holds TamrixCrash.log at the start after a second crash, with
// any sharing: the kernel replaces no file another program has open, so the
// newer crash stays in Tamrix.log and the start writes Tamrix2.log; the
// start after keeps it.
TEST_F(KeptCrashUnderWine, AViewerOfTheKeptCrash) {
    for (DWORD sharing : {kRead, kReadWrite, kAll}) {
        SCOPED_TRACE(sharing);
        folder("kept-viewer-" + std::to_string(sharing));
        play("hook");
        play("hook");
        const std::string newer = file("Tamrix.log");
        ASSERT_TRUE(holdsBlock(newer)) << newer;
        HANDLE viewer = CreateFileA(in("TamrixCrash.log").c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(viewer, INVALID_HANDLE_VALUE);
        EXPECT_EQ(play("none"), 0u);
        CloseHandle(viewer);
        EXPECT_EQ(file("Tamrix.log"), newer);
        EXPECT_NE(file("TamrixCrash.log"), newer);
        const std::string held = file("Tamrix2.log");
        EXPECT_TRUE(startReport(held)) << held;
        EXPECT_NE(held.find("\r\nkept: the crash in Tamrix.log stays there: it cannot be renamed TamrixCrash.log ("),
                  std::string::npos) << held;
        play("none");
        EXPECT_EQ(file("TamrixCrash.log"), newer);
        EXPECT_TRUE(startReport(file("Tamrix.log"))) << file("Tamrix.log");
    }
}

// A crash that ended the game, then a start in which the game caught a
// fault of the module's: both are kept, each counted from its own start.
TEST_F(KeptCrashUnderWine, AFatalCrashIsNotPushedOutByACaughtFault) {
    folder("fatal-then-caught");
    play("hook");
    const std::string fatal = file("Tamrix.log");
    EXPECT_EQ(play("host-catches-hook"), 0u);
    const std::string caught = file("Tamrix.log");
    ASSERT_TRUE(holdsBlock(caught)) << caught;
    play("none");
    EXPECT_EQ(file("TamrixCrash.log"), fatal);
    EXPECT_EQ(file("TamrixCaught.log"), caught);
    const std::string last = file("Tamrix.log");
    for (const char* line : {"\r\nearlier crash: TamrixCrash.log, 2 starts ago\r\n", "\r\nearlier crash: TamrixCaught.log, 1 start ago\r\n",
                             "\r\nkept: Tamrix.log as TamrixCaught.log: faults the game caught and went on from, which do not "
                             "replace the crash in TamrixCrash.log\r\n"})
        EXPECT_NE(last.find(line), std::string::npos) << line << last;
}

// With Log 2 a caught fault's block stands amid 250 KB of request lines,
// far from the log's first 16 KB and last 64 KB: the next start keeps it.
TEST_F(KeptCrashUnderWine, ABlockInTheMiddleOfALongLogIsKept) {
    folder("long-log");
    EXPECT_EQ(play("caught-amid-requests", 2), 0u);
    const std::string log = file("Tamrix.log");
    const std::size_t block = log.find("\r\ncrash: ");
    ASSERT_NE(block, std::string::npos);
    EXPECT_GT(log.size(), 200u * 1024);
    EXPECT_GT(block, 32u * 1024);
    EXPECT_LT(block, log.size() - 96 * 1024);
    play("none", 2);
    EXPECT_EQ(file("TamrixCrash.log"), log);
}

// A second game started in the folder of one that runs: it takes nothing of
// the first one's live log and writes a log of its own, with handlers (it
// crashes, and its block is there); the first runs on with its log whole.
// The start after both keeps the second's crash.
TEST_F(KeptCrashUnderWine, ASecondGameInTheFolderWritesALogOfItsOwn) {
    folder("two-games");
    Game first(folder_, "run-until-told", 1);
    for (int waited = 0; waited < 1000 && !startReport(file("Tamrix.log")); ++waited) Sleep(20);
    ASSERT_TRUE(startReport(file("Tamrix.log")));
    EXPECT_EQ(play("hook"), 0xC0000005u);
    const std::string second = file("Tamrix2.log");
    EXPECT_TRUE(startReport(second) && holdsBlock(second)) << second;
    EXPECT_NE(second.find("\r\nlog: Tamrix.log is being written by another program (another game running in this folder): "
                          "left to it\r\nlog: this start writes Tamrix2.log\r\n"),
              std::string::npos)
        << second;
    const std::string firstLog = file("Tamrix.log");
    EXPECT_FALSE(holdsBlock(firstLog)) << firstLog;
    EXPECT_EQ(file("TamrixCrash.log"), "<none>");
    std::ofstream(in("go-on.txt")) << "go on\n";
    EXPECT_EQ(first.finish(), 0u);
    EXPECT_EQ(file("Tamrix.log"), firstLog);
    DeleteFileA(in("go-on.txt").c_str());
    play("none");
    EXPECT_EQ(file("TamrixCrash.log"), second);
    EXPECT_NE(file("Tamrix.log").find("\r\nearlier crash: TamrixCrash.log, 1 start ago\r\n"), std::string::npos);
}

// Two games started at once on a folder whose log holds a crash: one keeps
// it, the other leaves it alone; each writes a log of its own.
TEST_F(KeptCrashUnderWine, TwoGamesStartedAtOnceOnACrashLog) {
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        folder("two-at-once");
        play("hook");
        const std::string crashed = file("Tamrix.log");
        {
            Game one(folder_, "run-until-told", 1), two(folder_, "run-until-told", 1);
            for (int waited = 0; waited < 1000 && !(startReport(file("Tamrix.log")) && startReport(file("Tamrix2.log")));
                 ++waited)
                Sleep(20);
            std::ofstream(in("go-on.txt")) << "go on\n";
            EXPECT_EQ(one.finish(), 0u);
            EXPECT_EQ(two.finish(), 0u);
        }
        EXPECT_EQ(file("TamrixCrash.log"), crashed);
        EXPECT_TRUE(startReport(file("Tamrix.log"))) << file("Tamrix.log");
        EXPECT_TRUE(startReport(file("Tamrix2.log"))) << file("Tamrix2.log");
    }
}

}  // namespace
