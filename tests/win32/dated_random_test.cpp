// The real DLL's choice of dated copy against the forward walk, under Wine
// with real directories: random directory names (dates and others, some
// with bytes above 0x7F), random placements of three files, then thousands
// of opens through the host's slot at random campaign dates, each reading
// back which file it got; and opens and searches while copies come and go.
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dated/forward_walk.h"
#include "win32/dated_tree.h"
#include "win32/stand_in_host.h"

namespace {

// One below the Julian Day Number of a Gregorian date.
std::int32_t dayNumberOf(int month, int day, int year) {
    const int a = (14 - month) / 12, y = year + 4800 - a, m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045 - 1;
}

// The module's table: "date\" and each listed directory's name.
std::vector<std::string> listedTable() {
    std::vector<std::string> table;
    for (const std::string& name : listedDateDirectories()) table.push_back("date\\" + name);
    return table;
}

TEST(DatedFilesAtRandom, EveryOpenGetsTheFileTheForwardWalkChooses) {
    ScratchDirectory scratch("dated-random");
    ASSERT_TRUE(scratch.entered());
    std::mt19937 random(1918);
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };

    const char* odd[] = {"1807", "180701a", "old", "18070", "1807011", "17", "\xE9t\xE9", "18\xE9", "~x"};
    for (const char* name : odd) makeDirectories(std::string("date\\") + name);
    for (int i = 0; i < 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02u%02u%02u", 15 + below(4), 1 + below(12), 1 + below(28));
        makeDirectories(std::string("date\\") + name);
    }
    // Names as the listing gives them back, in its order: the module's table.
    const std::vector<std::string> table = listedTable();
    ASSERT_GE(table.size(), 20u);

    const std::vector<std::string> names = {"x.dat", "a.txt", "b"};
    std::set<std::string> readable;
    for (const std::string& entry : table)
        for (const std::string& name : names)
            if (below(3) == 0 && readable.insert(entry + "\\" + name).second)
                ASSERT_TRUE(writeMarkedFile(entry + "\\" + name, entry + "\\" + name));
    for (const std::string& name : names) ASSERT_TRUE(writeMarkedFile("data\\" + name, "plain " + name));

    TamrixLoad dll;
    ASSERT_NO_FATAL_FAILURE(loadOverTheKernelsFunctions(dll));

    const std::vector<std::string> prefixes = {"data\\", "", "q\\r\\"};
    int routed = 0, mismatches = 0;
    constexpr int kCases = 5000;
    for (int n = 0; n < kCases; ++n) {
        const int year = below(10) == 0 ? 1899 + static_cast<int>(below(103)) : 1915 + static_cast<int>(below(4));
        const int month = 1 + static_cast<int>(below(12)), day = 1 + static_cast<int>(below(28));
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, dayNumberOf(month, day, year));
        const std::string prefix = prefixes[below(3)];
        const std::string name = names[below(3)];
        const std::string request = prefix + name;

        const std::string chosen = forwardWalkAt(dateStringOf(month, day, year), table, readable, request);
        const std::string expected = chosen != "(none)"  ? chosen
                                     : prefix == "data\\" ? "plain " + name
                                                          : "(invalid handle)";
        routed += chosen != "(none)";
        const std::string got = readAndClose(createFileThroughSlot(request.c_str()));
        if (got != expected && ++mismatches <= 5)
            ADD_FAILURE() << month << "/" << day << "/" << year << " " << request << ": expected " << expected
                          << ", got " << got;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(routed, kCases / 5);
}

// What a routed call gets, as the host sees it: the text an open reads, or
// the name, size and kind a search finds.
std::string searchedThroughSlot(const std::string& request) {
    WIN32_FIND_DATAA found;
    HANDLE search = findFirstFileThroughSlot(request.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "(invalid handle)";
    FindClose(search);
    const bool directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return std::string(found.cFileName) + (directory ? " directory" : " " + std::to_string(found.nFileSizeLow));
}

// The same as the plain walk gives it: the last readable candidate before
// the stop, opened, else the request. A directory named like the file is
// readable to the walk, but CreateFileA does not open it; a file held open
// without sharing is readable and found, but does not open.
struct CopyModel {
    enum State { File, Directory, Held };
    std::map<std::string, State> copies;  // dated paths present
    std::map<std::string, std::string> texts;  // of every file written, by path

    std::set<std::string> readable() const {
        std::set<std::string> paths;
        for (const auto& [path, state] : copies) paths.insert(path);
        return paths;
    }
    std::string opened(const std::string& path, bool search) const {
        const auto copy = copies.find(path);
        const bool dated = copy != copies.end();
        if (!dated && !texts.count(path)) return "(invalid handle)";
        const std::string name = path.substr(path.rfind('\\') + 1);
        if (dated && copy->second == Directory) return search ? name + " directory" : "(invalid handle)";
        if (dated && copy->second == Held && !search) return "(invalid handle)";
        return search ? name + " " + std::to_string(texts.at(path).size()) : texts.at(path);
    }
    std::string routed(const std::string& date, const std::vector<std::string>& table, const std::string& request,
                       bool search) const {
        const std::string chosen = forwardWalkAt(date, table, readable(), request);
        if (chosen != "(none)") {
            const std::string got = opened(chosen, search);
            if (got != "(invalid handle)") return got;
        }
        return opened(request, search);
    }
};

// Files come and go while the host opens and searches through its slots:
// a copy removed (a file, or a directory named like one), or held open
// without sharing, is judged at once, while the index may still list it as
// it was; a copy added, once its directory's change has been read (the
// index does not know a name until then).
TEST(DatedFilesAtRandom, OpensAndSearchesAgreeWithThePlainWalkAsFilesComeAndGo) {
    ScratchDirectory scratch("dated-random-changes");
    ASSERT_TRUE(scratch.entered());
    std::mt19937 random(1407);
    auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    struct DatedDirectory {
        std::string name;
        std::int32_t dayNumber;
    };
    std::vector<DatedDirectory> dated;
    for (int i = 0; i < 16; ++i) {
        const int year = 1915 + static_cast<int>(below(4)), month = 1 + static_cast<int>(below(12)),
                  day = 1 + static_cast<int>(below(28));
        const std::string name = dateStringOf(month, day, year);
        makeDirectories("date\\" + name);
        dated.push_back({name, dayNumberOf(month, day, year)});
    }
    for (const char* name : {"1807", "old", "\xE9t\xE9"}) makeDirectories(std::string("date\\") + name);
    const std::vector<std::string> table = listedTable();
    ASSERT_TRUE(std::is_sorted(table.begin(), table.end())) << "the settling below needs a sorted listing";

    CopyModel model;
    int serial = 0;
    auto write = [&](const std::string& path) {
        // Each file's length is its own, so that a search tells which it found.
        const std::string text = path + std::string(static_cast<std::size_t>(++serial), '+');
        ASSERT_TRUE(writeMarkedFile(path, text));
        model.texts[path] = text;
    };
    const std::vector<std::string> names = {"x.dat", "a.txt", "b"};
    for (const std::string& entry : table) {
        for (const std::string& name : names) {
            const std::string path = entry + "\\" + name;
            if (below(6) == 0) {
                ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
                model.copies[path] = CopyModel::Directory;
            } else if (below(3) == 0) {
                ASSERT_NO_FATAL_FAILURE(write(path));
                model.copies[path] = CopyModel::File;
            }
        }
    }
    for (const std::string& name : names) ASSERT_NO_FATAL_FAILURE(write("data\\" + name));

    TamrixLoad dll;
    ASSERT_NO_FATAL_FAILURE(loadOverTheKernelsFunctions(dll));

    std::map<std::string, HANDLE> holders;
    // Paths removed are never made again: a copy made where one was just
    // removed may be listed by the index from before, so a call could agree
    // while a re-read of the removal, still to come, would drop it again.
    std::set<std::string> gone;
    const std::vector<std::string> prefixes = {"data\\", "", "q\\r\\"};
    int mismatches = 0, changes = 0;
    // Whether the call gets what the plain walk gives; a mismatch is reported.
    auto agrees = [&](std::int32_t dayNumber, const std::string& date, const std::string& request, bool search,
                      bool report) {
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, dayNumber);
        const std::string expected = model.routed(date, table, request, search);
        const std::string got =
            search ? searchedThroughSlot(request) : readAndClose(createFileThroughSlot(request.c_str()));
        if (got != expected && report && ++mismatches <= 5)
            ADD_FAILURE() << "after " << changes << " changes, on " << date << ", " << (search ? "search " : "open ")
                          << request << ": expected " << expected << ", got " << got;
        return got == expected;
    };
    // After a copy is added, until the index has read it: at its
    // directory's own date it is the one chosen, and a search tells it from
    // any older copy.
    auto settle = [&](const DatedDirectory& where, const std::string& request) {
        const DWORD start = GetTickCount();
        while (!agrees(where.dayNumber, where.name, request, true, false) && GetTickCount() - start < 5000) Sleep(2);
        agrees(where.dayNumber, where.name, request, true, true);
    };
    for (int step = 0; step < 600; ++step) {
        // One change: a copy made, removed, held or let go.
        const DatedDirectory& where = dated[below(static_cast<unsigned>(dated.size()))];
        const std::string path = "date\\" + where.name + "\\" + names[below(3)];
        const auto copy = model.copies.find(path);
        const std::string name = path.substr(path.rfind('\\') + 1);
        if (gone.count(path)) continue;
        ++changes;
        if (copy == model.copies.end()) {
            ASSERT_NO_FATAL_FAILURE(write(path));
            model.copies[path] = CopyModel::File;
            settle(where, name);
        } else if (copy->second == CopyModel::Held) {
            CloseHandle(holders[path]);
            copy->second = CopyModel::File;
        } else if (copy->second == CopyModel::Directory || below(2) == 0) {
            const bool removed = copy->second == CopyModel::Directory ? RemoveDirectoryA(path.c_str()) != 0
                                                                      : DeleteFileA(path.c_str()) != 0;
            ASSERT_TRUE(removed) << path;
            model.copies.erase(copy);
            gone.insert(path);
        } else {
            holders[path] = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(holders[path], INVALID_HANDLE_VALUE) << path;
            copy->second = CopyModel::Held;
        }
        // Then calls at once, at the changed directory's date and others.
        for (int n = 0; n < 8; ++n) {
            const DatedDirectory& at = below(2) == 0 ? where : dated[below(static_cast<unsigned>(dated.size()))];
            agrees(at.dayNumber, at.name, prefixes[below(3)] + names[below(3)], below(2) == 0, true);
        }
    }
    for (const auto& [path, holder] : holders)
        if (model.copies.count(path) && model.copies[path] == CopyModel::Held) CloseHandle(holder);
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(changes, 100);
}

}  // namespace
