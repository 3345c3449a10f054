// Dated files through the real Tamrix.dll in the stand-in host, with real
// date directories and files: the host's import slots before and after the
// load, and opens and searches made through those slots as the host makes
// them, each reading back which file it got.
#include <string>
#include <vector>

#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"

namespace {

constexpr std::int32_t k1July1918 = 2421775, k1August1918 = 2421806, k31May1918 = 2421744;

class DatedFiles : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.entered());
        ASSERT_TRUE(writeMarkedFile("data\\x.dat", "plain"));
        ASSERT_TRUE(writeMarkedFile("date\\180601\\x.dat", "dated 180601"));
        ASSERT_TRUE(writeMarkedFile("date\\180801\\x.dat", "dated 180801, longer"));
        ASSERT_TRUE(writeMarkedFile("date\\readme.txt", "not a directory"));
    }

    // The image with the real functions in its slots, then the load.
    void load(const char* settings) {
        prepareStandInHost();
        fillHostImportSlots();
        ASSERT_TRUE(writeTamrixIni(settings));
        dll.module = loadTamrix();
        writeTamrixIni("");
        ASSERT_NE(dll.module, nullptr);
    }

    // A write request with CREATE_ALWAYS through the slot, as the host saves a file.
    void overwriteThroughSlot(const char* request, const std::string& text) {
        HANDLE handle = createFileThroughSlot(request, GENERIC_WRITE, 0, CREATE_ALWAYS);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
        CloseHandle(handle);
    }

    std::uint32_t exportAddress(const char* name) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(tamrixExport(dll.module, name)));
    }

    ScratchDirectory scratch{"dated-files"};
    TamrixLoad dll;  // freed before the scratch directory goes
};

TEST_F(DatedFiles, TheLoadPointsTheSlotsFromTheRealFunctionsAtTheRoutedOnes) {
    prepareStandInHost();
    fillHostImportSlots();
    EXPECT_EQ(hostRead<std::uint32_t>(kHostFindFirstFileSlot), kernelFunction("FindFirstFileA"));
    EXPECT_EQ(hostRead<std::uint32_t>(kHostCreateFileSlot), kernelFunction("CreateFileA"));
    ASSERT_NO_FATAL_FAILURE(load(""));
    EXPECT_EQ(hostRead<std::uint32_t>(kHostFindFirstFileSlot), exportAddress("RoutedFindFirstFileA"));
    EXPECT_EQ(hostRead<std::uint32_t>(kHostCreateFileSlot), exportAddress("RoutedCreateFileA"));
    EXPECT_EQ(hostRead<std::int32_t>(kHostDefaultCampaignDay), k1July1918);
}

TEST_F(DatedFiles, WithoutADirectoryDateTheSlotsAreRoutedAndPassThrough) {
    removeTree("date");
    ASSERT_NO_FATAL_FAILURE(load(""));
    EXPECT_EQ(hostRead<std::uint32_t>(kHostFindFirstFileSlot), exportAddress("RoutedFindFirstFileA"));
    EXPECT_EQ(hostRead<std::uint32_t>(kHostCreateFileSlot), exportAddress("RoutedCreateFileA"));
    EXPECT_EQ(readAndClose(createFileThroughSlot("data\\x.dat")), "plain");
}

TEST_F(DatedFiles, OpensTakeTheCopyOfTheCampaignDate) {
    ASSERT_NO_FATAL_FAILURE(load(""));
    const struct {
        std::int32_t day;
        const char* request;
        const char* marker;
    } cases[] = {
        {k1July1918, "data\\x.dat", "dated 180601"},   {k1August1918, "data\\x.dat", "dated 180801, longer"},
        {k31May1918, "data\\x.dat", "plain"},          {k1July1918, "x.dat", "dated 180601"},
        {k1July1918, "other\\dir\\x.dat", "dated 180601"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << " " << c.request);
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, c.day);
        EXPECT_EQ(readAndClose(createFileThroughSlot(c.request)), c.marker);
    }
    // With a campaign record, its day counts.
    constexpr HostAddr kRecord = 0x9F0000;
    hostWrite<std::int32_t>(kRecord + kCampaignDay, k1August1918);
    hostWrite<std::uint32_t>(kHostCampaignRecord, kRecord);
    hostWrite<std::int32_t>(kHostDefaultCampaignDay, k31May1918);
    EXPECT_EQ(readAndClose(createFileThroughSlot("data\\x.dat")), "dated 180801, longer");
    hostWrite<std::uint32_t>(kHostCampaignRecord, 0);
}

TEST_F(DatedFiles, SearchesTakeTheDatedCopyAndWildcardsTheRequest) {
    ASSERT_NO_FATAL_FAILURE(load(""));
    WIN32_FIND_DATAA found;
    HANDLE search = findFirstFileThroughSlot("data\\x.dat", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "x.dat");
    EXPECT_EQ(found.nFileSizeLow, std::string("dated 180601").size());
    FindClose(search);

    hostWrite<std::int32_t>(kHostDefaultCampaignDay, k1August1918);
    search = findFirstFileThroughSlot("data\\*.dat", &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "x.dat");
    EXPECT_EQ(found.nFileSizeLow, std::string("plain").size());
    FindClose(search);

    EXPECT_EQ(findFirstFileThroughSlot("data\\missing.dat", &found), INVALID_HANDLE_VALUE);
}

TEST_F(DatedFiles, ALockedDatedCopyFallsBackToTheRequest) {
    ASSERT_NO_FATAL_FAILURE(load(""));
    HANDLE holder = CreateFileA("date\\180601\\x.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(readAndClose(createFileThroughSlot("data\\x.dat")), "plain");
    CloseHandle(holder);
    EXPECT_EQ(readAndClose(createFileThroughSlot("data\\x.dat")), "dated 180601");
}

TEST_F(DatedFiles, AWriteRequestGoesToTheDatedCopy) {
    ASSERT_NO_FATAL_FAILURE(load(""));
    ASSERT_NO_FATAL_FAILURE(overwriteThroughSlot("data\\x.dat", "new"));
    EXPECT_EQ(readAndClose(CreateFileA("date\\180601\\x.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)),
              "new");
    EXPECT_EQ(readAndClose(CreateFileA("data\\x.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)), "plain");
}

// A copy removed a moment ago may still be listed by the index; a request
// that may create a file must not make it again in the date directory, but
// goes where the walk on disk sends it (here the host's own path).
TEST_F(DatedFiles, AWriteRequestNeverRemakesACopyTheIndexStillLists) {
    ASSERT_NO_FATAL_FAILURE(load(""));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(writeMarkedFile("date\\180601\\x.dat", "dated 180601"));
        ASSERT_TRUE(writeMarkedFile("data\\x.dat", "plain"));
        // Time for the index to list the copy again, so that the request
        // below meets it listed and removed.
        Sleep(20);
        EXPECT_EQ(readAndClose(createFileThroughSlot("data\\x.dat")), "dated 180601");
        ASSERT_TRUE(DeleteFileA("date\\180601\\x.dat"));
        ASSERT_NO_FATAL_FAILURE(overwriteThroughSlot("data\\x.dat", "new"));
        EXPECT_EQ(GetFileAttributesA("date\\180601\\x.dat"), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(readAndClose(CreateFileA("data\\x.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)), "new");
    }
}

// With Log 2 too, whose request log wraps the routed calls: it stays out of
// the slots while routing is off, and logs no request.
TEST_F(DatedFiles, DateDirOffLeavesTheSlotsAndTheDefaultDayAlone) {
    for (const char* settings : {"[System]\nDateDir=0\n", "[System]\nDateDir=0\nLog=2\n"}) {
        SCOPED_TRACE(settings);
        prepareStandInHost();
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, 4242);
        fillHostImportSlots();
        ASSERT_TRUE(writeTamrixIni(settings));
        dll.module = loadTamrix();
        writeTamrixIni("");
        ASSERT_NE(dll.module, nullptr);
        EXPECT_EQ(hostRead<std::uint32_t>(kHostFindFirstFileSlot), kernelFunction("FindFirstFileA"));
        EXPECT_EQ(hostRead<std::uint32_t>(kHostCreateFileSlot), kernelFunction("CreateFileA"));
        EXPECT_EQ(hostRead<std::int32_t>(kHostDefaultCampaignDay), 4242);
        EXPECT_EQ(readAndClose(createFileThroughSlot("data\\x.dat")), "plain");
        FreeLibrary(dll.module);
        dll.module = nullptr;
        const std::string log =
            readAndClose(CreateFileA("Tamrix.log", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_NE(log.find("\r\nnot patched: file routing ([System] DateDir=0)\r\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("\r\nroute: "), std::string::npos) << log;
        DeleteFileA("Tamrix.log");
    }
}

// A plug-in loaded before the module that hooked the CreateFileA slot in its
// own start-up: every open the host makes through the slot still reaches
// it (with the path the module chose, then the request when that fails),
// and the host still gets the dated copy.
TEST_F(DatedFiles, AnEarlierHookOfTheSlotSeesEveryOpenAndTheHostGetsTheDatedCopy) {
    prepareStandInHost();
    fillHostImportSlots();
    HMODULE hook = LoadLibraryA(TAMRIX_SLOT_HOOK_PATH);
    ASSERT_NE(hook, nullptr) << "cannot load " << TAMRIX_SLOT_HOOK_PATH;
    const auto calls = reinterpret_cast<int (*)()>(GetProcAddress(hook, "slotHookCalls"));
    const auto pathSeen = reinterpret_cast<const char* (*)(int)>(GetProcAddress(hook, "slotHookPath"));
    const auto forget = reinterpret_cast<void (*)()>(GetProcAddress(hook, "slotHookForget"));
    ASSERT_TRUE(calls && pathSeen && forget);
    const std::uint32_t hooked = hostRead<std::uint32_t>(kHostCreateFileSlot);
    ASSERT_NE(hooked, kernelFunction("CreateFileA"));
    ASSERT_TRUE(writeTamrixIni(""));
    dll.module = loadTamrix();
    writeTamrixIni("");
    ASSERT_NE(dll.module, nullptr);
    EXPECT_EQ(hostRead<std::uint32_t>(kHostCreateFileSlot), exportAddress("RoutedCreateFileA"));

    const struct {
        std::int32_t day;
        const char* request;
        bool lockDated;
        const char* marker;
        std::vector<std::string> seen;
    } cases[] = {
        {k1July1918, "data\\x.dat", false, "dated 180601", {"date\\180601\\x.dat"}},
        {k1August1918, "x.dat", false, "dated 180801, longer", {"date\\180801\\x.dat"}},
        {k31May1918, "data\\x.dat", false, "plain", {"data\\x.dat"}},
        {k1July1918, "data\\missing.dat", false, "(invalid handle)", {"data\\missing.dat"}},
        {k1July1918, "data\\x.dat", true, "plain", {"date\\180601\\x.dat", "data\\x.dat"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, c.day);
        HANDLE holder = c.lockDated ? CreateFileA("date\\180601\\x.dat", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                                  nullptr)
                                    : INVALID_HANDLE_VALUE;
        forget();
        EXPECT_EQ(readAndClose(createFileThroughSlot(c.request)), c.marker);
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        std::vector<std::string> seen;
        for (int i = 0; i < calls(); ++i) seen.push_back(pathSeen(i));
        EXPECT_EQ(seen, c.seen);
    }
    FreeLibrary(dll.module);
    dll.module = nullptr;
    FreeLibrary(hook);
}

// Eight threads open their own files through the slot at once; each file
// lies in a different date directory of thirty, so calls that shared one
// candidate buffer would open each other's files.
constexpr int kThreads = 8;
constexpr int kOpensPerThread = 1500;

struct ThreadWork {
    std::string request;
    std::string marker;
    int wrong = 0;
    std::string firstWrong;
};

DWORD WINAPI openRepeatedly(void* argument) {
    auto* work = static_cast<ThreadWork*>(argument);
    for (int i = 0; i < kOpensPerThread; ++i) {
        const std::string got = readAndClose(createFileThroughSlot(work->request.c_str()));
        if (got != work->marker && work->wrong++ == 0) work->firstWrong = got;
    }
    return 0;
}

TEST_F(DatedFiles, EightThreadsEachGetTheirOwnFile) {
    std::vector<ThreadWork> work(kThreads);
    for (int day = 1; day <= 30; ++day) makeDirectories("date\\1806" + std::string(day < 10 ? "0" : "") + std::to_string(day));
    for (int t = 0; t < kThreads; ++t) {
        const std::string name = "t" + std::to_string(t) + ".dat";
        const int day = 2 + 3 * t;
        const std::string dir = "date\\1806" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        work[t].request = "data\\" + name;
        work[t].marker = "thread " + std::to_string(t) + " in " + dir;
        ASSERT_TRUE(writeMarkedFile(dir + "\\" + name, work[t].marker));
        ASSERT_TRUE(writeMarkedFile("data\\" + name, "plain " + name));
    }
    ASSERT_NO_FATAL_FAILURE(load(""));
    HANDLE threads[kThreads];
    for (int t = 0; t < kThreads; ++t) {
        threads[t] = CreateThread(nullptr, 0, openRepeatedly, &work[t], 0, nullptr);
        ASSERT_NE(threads[t], nullptr);
    }
    WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
    for (int t = 0; t < kThreads; ++t) {
        CloseHandle(threads[t]);
        EXPECT_EQ(work[t].wrong, 0) << "thread " << t << " once got: " << work[t].firstWrong;
    }
}

}  // namespace
