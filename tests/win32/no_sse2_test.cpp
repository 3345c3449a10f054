// A processor without SSE2, laid out by the test switch TAMRIX_TEST_NO_SSE2=1
// (Wine runs on processors that all have it): the module's start-up does not
// run, nothing of the host is written, Tamrix.log says why; tamrix.exe says
// so in one line before its runtime starts.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/startup_log.h"
#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"

namespace {

// The environment variable set for this process and the programs it
// starts, while this lives.
struct Forced {
    const char* name;
    explicit Forced(const char* variable) : name(variable) { SetEnvironmentVariableA(name, "1"); }
    ~Forced() { SetEnvironmentVariableA(name, nullptr); }
    Forced(const Forced&) = delete;
    Forced& operator=(const Forced&) = delete;
};

std::string fileText(const char* path) {
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    return file == INVALID_HANDLE_VALUE ? "(none)" : readAndClose(file);
}

std::vector<std::uint8_t> standInImage() {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(std::uintptr_t{kStandInImageStart});
    return std::vector<std::uint8_t>(begin, begin + (kStandInImageEnd - kStandInImageStart));
}

TEST(NoSse2, TheModuleWritesNothingAndItsLogSaysWhy) {
    prepareStandInHost();
    const std::vector<std::uint8_t> before = standInImage();
    DeleteFileA("Tamrix.log");
    {
        const Forced noSse2("TAMRIX_TEST_NO_SSE2");
        TamrixLoad load;
        ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(load, "[Engine]\r\nA=70\r\n", Placement::Preferred));
        EXPECT_TRUE(standInImage() == before) << "the host's image was written";
        // Start-up never ran: the variables hold what the DLL was linked with.
        EXPECT_EQ(*tamrixVariable<std::uint32_t>(load.module, "rotary_constant"), 55u);
        EXPECT_EQ(tamrixFunction<int(__stdcall*)()>(load.module, "getVersion")(), 1163);
    }
    const std::string log = fileText("Tamrix.log");
    EXPECT_EQ(log.rfind("Tamrix 1.163.", 0), 0u) << log;
    EXPECT_NE(log.find(" start-up 0 ms\r\nhost: this processor has no SSE2, which the module needs (a Pentium 4, an "
                       "Athlon 64 or later); nothing patched\r\n"),
              std::string::npos)
        << log;
    // As tamrix status reads it.
    StartupReport report;
    std::string error;
    ASSERT_TRUE(readStartupReport(log, report, error)) << error;
    EXPECT_EQ(report.host, StartupReport::Host::NoSse2);
    EXPECT_EQ(report.version.rfind("1.163.", 0), 0u);

    // Log=0 keeps an earlier log as it was.
    ASSERT_TRUE(writeMarkedFile("Tamrix.log", "an earlier report"));
    {
        const Forced noSse2("TAMRIX_TEST_NO_SSE2");
        TamrixLoad load;
        ASSERT_NO_FATAL_FAILURE(loadIntoStandInHost(load, "[System]\r\nLog=0\r\n", Placement::Preferred));
    }
    EXPECT_EQ(fileText("Tamrix.log"), "an earlier report");
    DeleteFileA("Tamrix.log");
}

// The tool's exit status and what it wrote to its standard output and error.
struct ToolRun {
    DWORD status = 0;
    std::string output;
};

ToolRun runTool(const char* arguments) {
    ToolRun run;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    EXPECT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::string line = std::string("tamrix.exe ") + arguments;
    PROCESS_INFORMATION started{};
    const bool ok = CreateProcessA(TAMRIX_TOOL_PATH, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                   &startup, &started);
    CloseHandle(writeEnd);
    EXPECT_TRUE(ok) << GetLastError();
    if (ok) {
        run.output = readAndClose(readEnd);
        WaitForSingleObject(started.hProcess, INFINITE);
        GetExitCodeProcess(started.hProcess, &run.status);
        CloseHandle(started.hProcess);
        CloseHandle(started.hThread);
    } else {
        CloseHandle(readEnd);
    }
    return run;
}

TEST(NoSse2, TheToolSaysSoInOneLine) {
    const ToolRun plain = runTool("--version");
    EXPECT_EQ(plain.status, 0u);
    EXPECT_EQ(plain.output.rfind("tamrix 1.163.", 0), 0u) << plain.output;

    const Forced noSse2("TAMRIX_TEST_NO_SSE2");
    for (const char* arguments : {"--version", "check Tamrix.ini", ""}) {
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.status, 2u) << arguments;
        EXPECT_EQ(run.output,
                  "tamrix: this processor has no SSE2, which tamrix and Tamrix.dll need (a Pentium 4, an Athlon 64 "
                  "or later)\r\n")
            << arguments;
    }
}

}  // namespace
