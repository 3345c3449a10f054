// Replacing a file of the game's folder: the new file is on disk before it
// takes the old one's name, and a replacement that fails at any step leaves
// the old file as it was and no new file beside it. Putting a file back
// removes its backup only once the file is there again.
#include "system/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

std::vector<std::string> steps;  // of the recording calls, in order

bool recordWrite(std::intptr_t file, const std::uint8_t* data, std::size_t size) {
    steps.push_back("write");
    return kSystemReplaceFileCalls.write(file, data, size);
}
bool recordFlush(std::intptr_t file) {
    steps.push_back("flush");
    return kSystemReplaceFileCalls.flush(file);
}
bool recordRename(const char* from, const char* to) {
    steps.push_back("rename " + fs::path(from).filename().string() + " to " + fs::path(to).filename().string());
    return kSystemReplaceFileCalls.rename(from, to);
}

// A step that fails as a full disk makes it fail.
void setDiskFull() {
#if defined(_WIN32)
    SetLastError(ERROR_DISK_FULL);
#else
    errno = ENOSPC;
#endif
}
bool failWrite(std::intptr_t, const std::uint8_t*, std::size_t) { return setDiskFull(), false; }
bool failFlush(std::intptr_t) { return setDiskFull(), false; }
bool failRename(const char*, const char*) { return setDiskFull(), false; }

class FileReplacement : public testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(folder);
        fs::create_directory(folder);
        steps.clear();
        replaceFileCalls = ReplaceFileCalls{recordWrite, recordFlush, recordRename};
    }
    void TearDown() override {
        replaceFileCalls = kSystemReplaceFileCalls;
        fs::remove_all(folder);
    }

    std::string pathOf(const char* name) const { return inFolder(folder, name); }

    static void put(const std::string& path, const Bytes& bytes) {
        std::string error;
        ReplaceFileCalls calls = replaceFileCalls;
        replaceFileCalls = kSystemReplaceFileCalls;
        ASSERT_TRUE(replaceFile(path, bytes, error)) << error;
        replaceFileCalls = calls;
    }

    static Bytes contents(const std::string& path) {
        Bytes bytes;
        std::string error;
        EXPECT_TRUE(readFile(path, bytes, error)) << path << ": " << error;
        return bytes;
    }

    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    const std::string folder = "replace-file";
};

TEST_F(FileReplacement, TheNewFileIsFlushedBeforeItTakesTheName) {
    const std::string path = pathOf("GAME.exe");
    ASSERT_NO_FATAL_FAILURE(put(path, Bytes{1, 2, 3}));
    const Bytes bytes(100000, 0x5A);
    std::string error;
    ASSERT_TRUE(replaceFile(path, bytes, error)) << error;
    EXPECT_EQ(steps, (std::vector<std::string>{"write", "flush", "rename GAME.exe.tamrix-new to GAME.exe"}));
    EXPECT_EQ(contents(path), bytes);
    EXPECT_EQ(names(), std::vector<std::string>{"GAME.exe"});
}

// Each step failing in turn, on a file that is there and on one that is not,
// and the name taken by a folder (a folder named Tamrix.dll in the game's
// folder): the call fails and says why, the old file or folder is as it
// was, and nothing else is left.
TEST_F(FileReplacement, AFailedStepLeavesTheOldFileAndNothingBeside) {
    const struct {
        const char* label;
        ReplaceFileCalls calls;
        bool fileThere, folderThere;
    } cases[] = {
        {"the write fails", {failWrite, recordFlush, recordRename}, true, false},
        {"the flush fails", {recordWrite, failFlush, recordRename}, true, false},
        {"the rename fails", {recordWrite, recordFlush, failRename}, true, false},
        {"the write of a new file fails", {failWrite, recordFlush, recordRename}, false, false},
        {"the rename of a new file fails", {recordWrite, recordFlush, failRename}, false, false},
        {"a folder has the name", {recordWrite, recordFlush, recordRename}, false, true},
    };
    const Bytes before{1, 2, 3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        const std::string path = pathOf("Tamrix.dll");
        if (c.fileThere) {
            ASSERT_NO_FATAL_FAILURE(put(path, before));
        }
        if (c.folderThere) fs::create_directory(path);
        replaceFileCalls = c.calls;
        std::string error;
        EXPECT_FALSE(replaceFile(path, Bytes(5000, 0x77), error));
        EXPECT_NE(error.find("Tamrix.dll"), std::string::npos) << error;
        EXPECT_EQ(names(), c.fileThere || c.folderThere ? std::vector<std::string>{"Tamrix.dll"}
                                                        : std::vector<std::string>{});
        if (c.fileThere) {
            EXPECT_EQ(contents(path), before);
        }
        if (c.folderThere) {
            EXPECT_TRUE(fs::is_directory(path));
        }
    }
}

// Install's rollback: the executable written back, then its backup removed.
// Where the write fails (at any of its steps) the backup is the one copy of
// the original left, and stays.
TEST_F(FileReplacement, PuttingBackRemovesTheBackupOnlyOnceTheFileIsBack) {
    const struct {
        const char* label;
        ReplaceFileCalls calls;
        bool putBack;
    } cases[] = {
        {"the write succeeds", {recordWrite, recordFlush, recordRename}, true},
        {"the write fails", {failWrite, recordFlush, recordRename}, false},
        {"the rename fails", {recordWrite, recordFlush, failRename}, false},
    };
    const Bytes original(3000, 0x11), installed(3500, 0x22);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        const std::string game = pathOf("GAME.exe"), backup = pathOf("GAME.exe.tamrix-backup");
        ASSERT_NO_FATAL_FAILURE(put(game, installed));
        ASSERT_NO_FATAL_FAILURE(put(backup, original));
        replaceFileCalls = c.calls;
        std::string error;
        EXPECT_EQ(putBack(game, original, backup, error), c.putBack) << error;
        if (c.putBack) {
            EXPECT_EQ(names(), std::vector<std::string>{"GAME.exe"});
            EXPECT_EQ(contents(game), original);
        } else {
            EXPECT_EQ(names(), (std::vector<std::string>{"GAME.exe", "GAME.exe.tamrix-backup"}));
            EXPECT_EQ(contents(backup), original);
            EXPECT_EQ(contents(game), installed);
        }
    }
}

}  // namespace

namespace {

// A name in a folder takes the folder's own separator, so that a path given
// with '/' (a Unix path under Wine) never comes out with both kinds.
TEST(FolderPaths, ANameTakesTheSeparatorOfItsFolder) {
    const struct {
        const char* folder;
        const char* path;
    } cases[] = {
#if defined(_WIN32)
        {"game", "game\\Tamrix.dll"},
        {"C:\\Games\\Sim", "C:\\Games\\Sim\\Tamrix.dll"},
        {"/home/player/game", "/home/player/game/Tamrix.dll"},
        {"Z:\\home/player", "Z:\\home/player/Tamrix.dll"},
        {"C:", "C:Tamrix.dll"},
        {"C:\\", "C:\\Tamrix.dll"},
#else
        {"game", "game/Tamrix.dll"},
        {"/home/player/game", "/home/player/game/Tamrix.dll"},
        {"/", "/Tamrix.dll"},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(inFolder(c.folder, "Tamrix.dll"), c.path) << c.folder;
}

}  // namespace
