// Opens that may create a file, through the real Tamrix.dll's routed
// CreateFileA: whatever happens to a dated copy during the call, no file is
// ever made in a date directory, and the host reads from GetLastError what
// its own call would have said of the file it got.
#include <atomic>
#include <string>

#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"

namespace {

constexpr char kCopy[] = "date\\180601\\x.dat";
constexpr char kSpare[] = "date\\180601\\x.spare";
constexpr char kAway[] = "date\\180601\\x.away";

class DatedCreate : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.entered());
        ASSERT_TRUE(writeMarkedFile("data\\x.dat", "plain"));
        ASSERT_TRUE(writeMarkedFile(kCopy, "dated"));
        ASSERT_NO_FATAL_FAILURE(loadOverTheKernelsFunctions(dll));
    }

    ScratchDirectory scratch{"dated-create"};
    TamrixLoad dll;  // freed before the scratch directory goes
};

// The copy goes and comes back, as a sync tool or an editor replaces it:
// renamed away, a spare renamed into its place, the old one made the spare.
// Only this thread ever puts a file at the copy's path, so a rename into it
// that finds a file there has met one that a routed open made.
struct Swapper {
    std::atomic<bool>* stop;
    std::atomic<bool> foundMade{false};
    std::atomic<int> swaps{0};
    std::atomic<bool> ended{false};  // by itself: a file found made, or a rename that kept failing
};

bool renameRetrying(const char* from, const char* to, DWORD* error) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (MoveFileA(from, to)) return true;
        *error = GetLastError();
        if (*error == ERROR_ALREADY_EXISTS || *error == ERROR_FILE_EXISTS) return false;
        Sleep(0);  // held for a moment by a routed open: try again
    }
    return false;
}

DWORD WINAPI swapTheCopy(void* argument) {
    auto* swapper = static_cast<Swapper*>(argument);
    DWORD error = 0;
    while (!swapper->stop->load()) {
        if (!renameRetrying(kCopy, kAway, &error)) break;
        if (!renameRetrying(kSpare, kCopy, &error)) {
            swapper->foundMade = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
            break;
        }
        if (!renameRetrying(kAway, kSpare, &error)) break;
        ++swapper->swaps;
    }
    swapper->ended = true;
    return 0;
}

TEST_F(DatedCreate, AnOpenThatMayCreateNeverMakesAFileInADateDirectory) {
    // The calls go on until the copy has also gone and come back often
    // enough; CREATE_NEW's calls are quick, since they never open a copy.
    constexpr int kCalls = 1000, kSwaps = 300;
    for (DWORD disposition : {DWORD{OPEN_ALWAYS}, DWORD{CREATE_ALWAYS}, DWORD{CREATE_NEW}}) {
        SCOPED_TRACE(testing::Message() << "disposition " << disposition);
        ASSERT_TRUE(writeMarkedFile(kSpare, "dated"));
        std::atomic<bool> stop{false};
        Swapper swapper{&stop};
        HANDLE thread = CreateThread(nullptr, 0, swapTheCopy, &swapper, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        int calls = 0, dated = 0;
        for (; (calls < kCalls || swapper.swaps.load() < kSwaps) && !swapper.ended.load(); ++calls) {
            HANDLE file = createFileThroughSlot("data\\x.dat", GENERIC_READ | GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, disposition);
            if (file == INVALID_HANDLE_VALUE) continue;
            BY_HANDLE_FILE_INFORMATION opened{};
            BY_HANDLE_FILE_INFORMATION plain{};
            HANDLE own = CreateFileA("data\\x.dat", 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
            if (GetFileInformationByHandle(file, &opened) && GetFileInformationByHandle(own, &plain))
                dated += opened.nFileIndexLow != plain.nFileIndexLow || opened.nFileIndexHigh != plain.nFileIndexHigh;
            CloseHandle(own);
            CloseHandle(file);
        }
        stop = true;
        ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
        CloseHandle(thread);
        EXPECT_FALSE(swapper.foundMade.load()) << "a file was made in date\\180601 within " << calls << " calls";
        if (!swapper.foundMade.load()) EXPECT_GE(swapper.swaps.load(), kSwaps) << "a rename kept failing";
        if (disposition != CREATE_NEW) EXPECT_GT(dated, 0) << "no call met the copy";
        std::printf("disposition %lu: %d calls, %d of them on the copy, %d swaps\n", disposition, calls, dated,
                    swapper.swaps.load());
        DeleteFileA(kAway);
        DeleteFileA(kSpare);
        if (GetFileAttributesA(kCopy) == INVALID_FILE_ATTRIBUTES) ASSERT_TRUE(writeMarkedFile(kCopy, "dated"));
    }
}

// GetLastError after the routed call and after the host's own call on the
// file the routed one got: a file that was there is ERROR_ALREADY_EXISTS
// for the two dispositions that may create, and CREATE_NEW meets the
// host's own file.
TEST_F(DatedCreate, TheHostReadsTheErrorItsOwnCallWouldGive) {
    const struct {
        DWORD disposition;
        const char* gets;  // the path the routed call gets
    } cases[] = {
        {OPEN_EXISTING, kCopy}, {TRUNCATE_EXISTING, kCopy}, {OPEN_ALWAYS, kCopy},
        {CREATE_ALWAYS, kCopy}, {CREATE_NEW, "data\\x.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition);
        SetLastError(12345);
        HANDLE routed = createFileThroughSlot("data\\x.dat", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                              c.disposition);
        const DWORD routedError = GetLastError();
        const bool routedOpened = routed != INVALID_HANDLE_VALUE;
        if (routedOpened) CloseHandle(routed);
        SetLastError(12345);
        HANDLE own = CreateFileA(c.gets, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, c.disposition,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD ownError = GetLastError();
        const bool ownOpened = own != INVALID_HANDLE_VALUE;
        if (ownOpened) CloseHandle(own);
        EXPECT_EQ(routedOpened, ownOpened);
        EXPECT_EQ(routedError, ownError);
        EXPECT_EQ(routedOpened, c.disposition != CREATE_NEW);
    }
    // The copy was opened where it was, not made anew beside the host's file.
    EXPECT_NE(GetFileAttributesA(kCopy), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
