// Tamrix.log as the real DLL writes it at its load into the stand-in host:
// the report's lines, settings from a file, none and replaced, Log 0, a
// Tamrix.log that cannot be written, another plug-in on a slot, and the
// request log of Log 2 with several threads opening and searching.
#include <atomic>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/log_lines.h"
#include "tamrix_version.h"
#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"

namespace {

// The file as another program reads it while the module may hold it open.
std::string readLog() {
    // A new open must share whatever access the existing handles already have. Without
    // FILE_SHARE_WRITE here, the open would fail with a sharing violation while the module holds
    // the file for writing.
    HANDLE file = CreateFileA("Tamrix.log", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    // The failure comes back as text instead of stopping the test, so the caller's comparison
    // prints the error code in its own message.
    if (file == INVALID_HANDLE_VALUE) return "(no Tamrix.log, error " + std::to_string(GetLastError()) + ")";
    return readAndClose(file);
}

// Resolves against the current directory and does not need the file to exist, so it also gives the
// path for the report that finds no settings file.
std::string fullPath(const char* path) {
    char full[MAX_PATH];
    GetFullPathNameA(path, sizeof full, full, nullptr);
    return full;
}

// Upper-case digits without leading zeros, as the slot lines print an offset: 4660 gives "0x1234".
// The longest result, "0xFFFFFFFF", takes 11 of the 16 bytes with its terminator.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Each test gets its own scratch directory with a small dated tree, and the paths in the tests are
// relative to it. Most tests call load() and then compare the lines of Tamrix.log.
class StartUpLog : public testing::Test {
protected:
    void SetUp() override {
        // This comes first because the paths below are relative: they must land in the scratch
        // directory. A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(scratch.entered());
        ASSERT_TRUE(writeMarkedFile("data\\x.dat", "plain"));
        ASSERT_TRUE(writeMarkedFile("data\\own.dat", "own"));
        // x.dat has a dated copy from before the campaign day 1918-07-01, so a request for
        // data\x.dat is routed to it. own.dat has none and stays with its own file.
        ASSERT_TRUE(writeMarkedFile("date\\180601\\x.dat", "dated 180601"));
        ASSERT_TRUE(CreateDirectoryA("date\\notes", nullptr));
    }

    // The host's memory, its import slots and the settings must all be in place before loadTamrix,
    // because start-up runs during the load. ASSERT_ leaves only this function, so callers wrap it
    // in ASSERT_NO_FATAL_FAILURE to stop as well.
    void load(const char* settings) {
        prepareStandInHost();
        fillHostImportSlots();
        ASSERT_TRUE(writeTamrixIni(settings));
        dll.module = loadTamrix();
        ASSERT_NE(dll.module, nullptr);
    }

    // Narrowed to 32 bits so that it compares directly with the address read from a host slot.
    std::uint32_t exportAddress(const char* name) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(tamrixExport(dll.module, name)));
    }

    // Members are destroyed in reverse order of declaration, so this one must stay above dll.
    ScratchDirectory scratch{"startup-log"};
    TamrixLoad dll;  // freed before the scratch directory goes
};

TEST_F(StartUpLog, TheHostsReportSaysWhatStartUpDid) {
    // One setting for each way a value can be reported: Type is taken from the file as it stands,
    // Chances=250 is over its limit, Unjam=0 turns a patch off, and the rest fall to their
    // defaults.
    ASSERT_NO_FATAL_FAILURE(load("[Engine]\r\nType=3\r\nChances=250\r\n[Gun]\r\nUnjam=0\r\n"));
    const std::string text = readLog();
    const std::vector<std::string> lines = logLines(text);
    ASSERT_GE(lines.size(), 10u) << text;
    EXPECT_LE(text.size(), 16u * 1024);

    char executable[MAX_PATH];
    GetModuleFileNameA(nullptr, executable, sizeof executable);
    // The release's four numbers, not getVersion's 1163 alone.
    const std::regex first("Tamrix 1\\.163\\." + std::to_string(TAMRIX_RELEASE) + "\\.0 \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d (.+) pid (\\d+) start-up \\d+ ms");
    // The match keeps iterators into lines[0], not copies, so that string must stay unchanged
    // while match is read.
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, first)) << lines[0];
    EXPECT_EQ(match[1].str(), executable);
    EXPECT_EQ(match[2].str(), std::to_string(GetCurrentProcessId()));
    const std::regex later("[a-z][a-z ]*: .*");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], later)) << lines[i];
        // Rejects tabs and stray carriage returns too. A byte of 0x80 or more fails whether char
        // is signed (negative, so below 0x20) or unsigned (above 0x7E).
        for (char c : lines[i]) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << lines[i];
    }

    EXPECT_EQ(lines[1], "host: fits");
    EXPECT_EQ(lines[2], "settings: " + fullPath("Tamrix.ini"));
    const std::vector<std::string> settings = linesStarting(lines, "setting: ");
    // Fatal, because the fixed positions below would index past the end of a shorter list. The
    // positions are the report's own order, so a new setting in the middle shifts those after it.
    ASSERT_EQ(settings.size(), 19u);
    EXPECT_EQ(settings[0], "setting: [System] Info=1 (default)");
    EXPECT_EQ(settings[1], "setting: [Gun] Unjam=0 (file)");
    EXPECT_EQ(settings[6], "setting: [Engine] Type=3 (file)");
    EXPECT_EQ(settings[14], "setting: [Engine] Chances=100 (file: 250, taken as 100)");
    EXPECT_EQ(settings[17], "setting: [System] Log=1 (default)");
    EXPECT_EQ(settings[18], "setting: [System] Reload=0 (default)");

    EXPECT_EQ(linesStarting(lines, "patched: ").size(), 13u);
    // The file does not name TamrixDT, so it stands at 10 and leaves the host's rearm time alone.
    // The test of an unwritable log sets 30 and finds that value in the host.
    EXPECT_EQ(linesStarting(lines, "not patched: "),
              (std::vector<std::string>{"not patched: jam clearing ([Gun] Unjam=0)",
                                        "not patched: rearm time ([Gun] TamrixDT=10)"}));
    EXPECT_EQ(linesStarting(lines, "patched: file routing "), (std::vector<std::string>{
                                                                  "patched: file routing 0x897524-0x89753F (2 writes)"}));
    // load() filled both slots with the kernel's functions before start-up, so these are the
    // earlier holders the report has to name. Comparing whole vectors checks order and count as
    // well.
    EXPECT_EQ(linesStarting(lines, "slot: "),
              (std::vector<std::string>{
                  "slot: FindFirstFileA held KERNEL32.dll!FindFirstFileA; routed calls go on to it",
                  "slot: CreateFileA held KERNEL32.dll!CreateFileA; routed calls go on to it"}));
    // The count of 2 matches the two directories that SetUp makes, 180601 and notes. The second
    // line then singles out notes by name.
    EXPECT_EQ(linesStarting(lines, "dates: "),
              (std::vector<std::string>{"dates: 2 date directories listed; default campaign day 1918-07-01",
                                        "dates: \"notes\" is no date"}));

    // The modules in load order: this program first, the module itself with its version.
    const std::vector<std::string> modules = linesStarting(lines, "module: ");
    ASSERT_GE(modules.size(), 3u);
    // Takes what follows the last backslash: "C:\t\a.exe" gives "a.exe". With no backslash, npos +
    // 1 wraps to 0 and the whole string is kept.
    const std::string exe = std::string(executable).substr(std::string(executable).rfind('\\') + 1);
    // rfind with position 0 can match only at the start, so this is a prefix test. Whatever
    // follows the path on the line is not compared.
    EXPECT_EQ(modules[0].rfind("module: " + exe + " " + executable, 0), 0u) << modules[0];
    bool sawModule = false, sawNtdll = false;
    for (const std::string& line : modules) {
        // The |= keeps a find from an earlier line when later lines do not match. The version must
        // end the line, so a longer version that merely begins with it does not pass.
        sawModule |= line.find("Tamrix.dll ") != std::string::npos && line.ends_with(" " TAMRIX_FILE_VERSION);
        sawNtdll |= line.rfind("module: ntdll.dll ", 0) == 0;
    }
    EXPECT_TRUE(sawModule);
    EXPECT_TRUE(sawNtdll);
}

TEST_F(StartUpLog, WithoutASettingsFileEverySettingIsItsDefault) {
    ASSERT_NO_FATAL_FAILURE(load(""));
    const std::vector<std::string> lines = logLines(readLog());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "settings: none at " + fullPath("Tamrix.ini") + "; every setting at its default");
    const std::vector<std::string> settings = linesStarting(lines, "setting: ");
    EXPECT_EQ(settings.size(), 19u);
    // " (default)" is 10 characters long, so substr takes exactly the tail of the line.
    for (const std::string& line : settings) EXPECT_EQ(line.substr(line.size() - 10), " (default)") << line;
}

TEST_F(StartUpLog, ValuesTheModuleReplacesSayWhatTheFileHad) {
    // Chances=-4 is raised to its lower limit 1, but Log=9 falls to 1 rather than to the nearer
    // level 2. Pressure precedes Temperature in the file and follows it in the report, whose order
    // does not depend on the file.
    ASSERT_NO_FATAL_FAILURE(load("[Engine]\r\nChances=-4\r\nPressure=0\r\nTemperature=-250\r\n[System]\r\nLog=9\r\n"));
    const std::vector<std::string> settings = linesStarting(logLines(readLog()), "setting: ");
    ASSERT_EQ(settings.size(), 19u);
    EXPECT_EQ(settings[14], "setting: [Engine] Chances=1 (file: -4, taken as 1)");
    EXPECT_EQ(settings[15],
              "setting: [Engine] Temperature=15 (file: -250, gives no absolute temperature aloft; taken as 15)");
    EXPECT_EQ(settings[16], "setting: [Engine] Pressure=760 (file: 0, gives no density; taken as 760)");
    EXPECT_EQ(settings[17], "setting: [System] Log=1 (file: 9, taken as 1)");
}

TEST_F(StartUpLog, LogZeroWritesNothing) {
    // With an earlier file in place, the test also catches a module that empties or deletes the
    // log without writing to it.
    ASSERT_TRUE(writeMarkedFile("Tamrix.log", "an earlier report"));
    ASSERT_NO_FATAL_FAILURE(load("[System]\r\nLog=0\r\n"));
    EXPECT_EQ(readLog(), "an earlier report");
}

// A Tamrix.log that is a folder, or held by an editor without sharing: no
// report, and start-up patches as always.
TEST_F(StartUpLog, ALogThatCannotBeWrittenChangesNothingElse) {
    // Both passes share one fixture and one file name, so each must free the module and remove its
    // Tamrix.log before the next begins. load() prepares the host again for the second pass.
    for (bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "held open");
        HANDLE held = INVALID_HANDLE_VALUE;
        if (folder) {
            ASSERT_TRUE(CreateDirectoryA("Tamrix.log", nullptr));
        } else {
            // Share mode 0 refuses every other open of the file until held is closed.
            // CREATE_ALWAYS leaves it empty, which the size check below relies on.
            held = CreateFileA("Tamrix.log", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        ASSERT_NO_FATAL_FAILURE(load("[Gun]\r\nTamrixDT=30\r\n"));
        EXPECT_EQ(hostRead<std::uint32_t>(kHostCreateFileSlot), exportAddress("RoutedCreateFileA"));
        // 2421775 is the day number of 1918-07-01, the default campaign day that the report
        // prints.
        EXPECT_EQ(hostRead<std::int32_t>(kHostDefaultCampaignDay), 2421775);
        EXPECT_EQ(hostRead<std::uint8_t>(0x491FD9), 0xB8) << "the aircraft hook";
        EXPECT_EQ(hostRead<float>(0x507AD2 + 3), 30.0f) << "the rearm time";
        // Goes through the patched slot to the dated copy, so routing works from end to end
        // without a log.
        EXPECT_EQ(readAndClose(createFileThroughSlot("data\\x.dat")), "dated 180601");
        FreeLibrary(dll.module);
        // Cleared so that dll no longer holds a released handle and the next pass can store its
        // own.
        dll.module = nullptr;
        if (folder) {
            EXPECT_NE(GetFileAttributesA("Tamrix.log") & FILE_ATTRIBUTE_DIRECTORY, 0u);
            RemoveDirectoryA("Tamrix.log");
        } else {
            DWORD size = GetFileSize(held, nullptr);
            EXPECT_EQ(size, 0u);
            CloseHandle(held);
            DeleteFileA("Tamrix.log");
        }
    }
}

TEST_F(StartUpLog, AnotherPluginOnASlotIsNamedWithItsOffset) {
    // The steps of load() are written out here because the other plug-in has to be loaded between
    // filling the slots and loading the module.
    prepareStandInHost();
    fillHostImportSlots();
    HMODULE hook = LoadLibraryA(TAMRIX_SLOT_HOOK_PATH);
    ASSERT_NE(hook, nullptr) << "cannot load " << TAMRIX_SLOT_HOOK_PATH;
    // Read before the module loads, since start-up then puts its own routed function in this slot.
    const std::uint32_t hooked = hostRead<std::uint32_t>(kHostCreateFileSlot);
    // A module handle is the module's load address, so hooked - base is the offset to report:
    // 0x10001230 in a module at 0x10000000 gives 0x1230.
    const auto base = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hook));
    ASSERT_TRUE(writeTamrixIni(""));
    dll.module = loadTamrix();
    ASSERT_NE(dll.module, nullptr);
    const std::vector<std::string> slots = linesStarting(logLines(readLog()), "slot: ");
    // The module goes first because its routed calls go on to the hook's function. The report has
    // already been read into slots by then.
    FreeLibrary(dll.module);
    dll.module = nullptr;
    FreeLibrary(hook);
    EXPECT_EQ(slots, (std::vector<std::string>{
                         "slot: FindFirstFileA held KERNEL32.dll!FindFirstFileA; routed calls go on to it",
                         "slot: CreateFileA held SlotHook.dll+" + hex(hooked - base) + " (" +
                             fullPath(TAMRIX_SLOT_HOOK_PATH) + "); routed calls go on to it"}));
}

// Eight threads open and search the same files through the slots: the host
// gets what it got without the log, and each distinct request shows once,
// whole, in the file, which others may read and delete meanwhile.
TEST_F(StartUpLog, LogTwoNamesEachDistinctRequestOnce) {
    ASSERT_NO_FATAL_FAILURE(load("[System]\r\nLog=2\r\n"));
    // Taken before any request is made, so it serves below both as the expected start of the file
    // and as the length to cut off.
    const std::string report = readLog();
    std::vector<std::thread> threads;
    // The threads only count mismatches. The value is checked once, after the joins, when no
    // thread can still add to it.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 100; ++i) {
                if (readAndClose(createFileThroughSlot("data\\x.dat")) != "dated 180601") ++wrong;
                if (readAndClose(createFileThroughSlot("data\\own.dat")) != "own") ++wrong;
                // GetLastError is evaluated only after the open has failed, with no call in
                // between. It shows that logging a request does not disturb the error code the
                // host would see.
                if (createFileThroughSlot("data\\missing.dat") != INVALID_HANDLE_VALUE ||
                    GetLastError() != ERROR_FILE_NOT_FOUND)
                    ++wrong;
                WIN32_FIND_DATAA found;
                HANDLE search = findFirstFileThroughSlot("data\\x.dat", &found);
                if (search == INVALID_HANDLE_VALUE) ++wrong;
                else FindClose(search);
                // A wildcard search is not led to a dated directory: the log expects "its own
                // file" for it, although x.dat has a dated copy.
                search = findFirstFileThroughSlot("data\\*.dat", &found);
                if (search == INVALID_HANDLE_VALUE) ++wrong;
                else FindClose(search);
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);

    const std::string text = readLog();
    // Fatal, because the substr below needs a text at least as long as the report.
    ASSERT_EQ(text.rfind(report, 0), 0u) << "the report first";
    std::map<std::string, int> routes;
    // A line not seen before starts at 0. The 4000 requests (8 threads, 100 rounds, 5 each) must
    // leave five keys, each counted once; a torn or repeated line would show as an extra key or a
    // higher count.
    for (const std::string& line : logLines(text.substr(report.size()))) ++routes[line];
    const std::map<std::string, int> expected = {
        {"route: 1918-07-01 open data\\x.dat -> date\\180601\\x.dat", 1},
        {"route: 1918-07-01 open data\\own.dat -> its own file", 1},
        {"route: 1918-07-01 open data\\missing.dat -> file not found (2)", 1},
        {"route: 1918-07-01 search data\\x.dat -> date\\180601\\x.dat", 1},
        {"route: 1918-07-01 search data\\*.dat -> its own file", 1},
    };
    EXPECT_EQ(routes, expected);
    // Windows allows this only if each open handle to the file was opened with FILE_SHARE_DELETE.
    EXPECT_TRUE(DeleteFileA("Tamrix.log")) << "deleted while the module holds it, error " << GetLastError();
}

// A request longer than the log's room for it is logged cut, not empty.
TEST_F(StartUpLog, LogTwoCutsARequestLongerThanItsRoom) {
    ASSERT_NO_FATAL_FAILURE(load("[System]\r\nLog=2\r\n"));
    // 3009 characters in all. Whether the open succeeds does not matter here, so the handle is
    // merely closed if there is one.
    const std::string name = "data\\" + std::string(3000, 'a') + ".dat";
    HANDLE file = createFileThroughSlot(name.c_str());
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    const std::vector<std::string> routes = linesStarting(logLines(readLog()), "route: ");
    ASSERT_EQ(routes.size(), 1u);
    // Only the first 1000 letters are required, so the exact place of the cut may change without
    // breaking the test.
    EXPECT_EQ(routes[0].rfind("route: 1918-07-01 open data\\" + std::string(1000, 'a'), 0), 0u) << routes[0];
}

// Freed and loaded again in one process, with Log 2 both times: the slots
// still hold the first start-up's logging wrappers, which the second takes
// for its own (not for an earlier holder to call on, which would call
// itself without end), and the first closed Tamrix.log at its detach, so
// the second writes its own report.
TEST_F(StartUpLog, LoadedAgainWithLogTwoLogsAgain) {
    ASSERT_NO_FATAL_FAILURE(load("[System]\r\nLog=2\r\n"));
    EXPECT_EQ(readAndClose(createFileThroughSlot("data\\x.dat")), "dated 180601");
    const HMODULE first = dll.module;
    FreeLibrary(dll.module);
    dll.module = nullptr;

    // The host as the first left it: its slots and stubs still lead to the
    // module's addresses, where the second load maps it again.
    ASSERT_TRUE(writeTamrixIni("[System]\r\nLog=2\r\n"));
    // Not load(), which would prepare the host afresh and wipe out the slots that the first
    // start-up left behind.
    dll.module = loadTamrix();
    ASSERT_NE(dll.module, nullptr);
    // Fatal, because the slots hold addresses from the first load. With the module mapped
    // elsewhere, the open below would jump to where it no longer is.
    ASSERT_EQ(dll.module, first) << "loaded elsewhere the second time";
    EXPECT_EQ(readAndClose(createFileThroughSlot("data\\x.dat")), "dated 180601");
    const std::vector<std::string> lines = logLines(readLog());
    EXPECT_EQ(linesStarting(lines, "slot: "),
              (std::vector<std::string>{
                  "slot: FindFirstFileA held nothing (the module's own routed call, from an earlier start-up); "
                  "routed calls go on to the module's own KERNEL32.dll!FindFirstFileA",
                  "slot: CreateFileA held nothing (the module's own routed call, from an earlier start-up); "
                  "routed calls go on to the module's own KERNEL32.dll!CreateFileA"}));
    // The same request was made under both loads, yet one line is expected: the second report
    // replaced the first file, and the second load logs the request as new.
    EXPECT_EQ(linesStarting(lines, "route: "),
              (std::vector<std::string>{"route: 1918-07-01 open data\\x.dat -> date\\180601\\x.dat"}));
}

}  // namespace
