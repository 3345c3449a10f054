// libFuzzer target of the dated-file rule: arbitrary request paths,
// directory listings and campaign days through the scan, routedOpenPath and
// RoutedCreateFileA, against the forward walk. Input:
//   bytes 0-1  campaign day, counted from 1 January 1899 (little-endian)
//   byte 2     bit 0: the day comes from a campaign record; bit 1: byte 0-1
//              are scaled to reach any day number
//   then lines separated by '\n': the request path, then one listing entry
//   per line, its first byte flags (bit 0 directory, bit 1 holds a copy of
//   the requested file, bit 2 that copy is locked, bit 3 the index knows the
//   directory's listing, which names the copy it holds, bit 4 and a copy
//   removed since, so the index is behind) and the rest its name. Both the
//   routed open and search are held against the forward walk, in their
//   one-operation form where the index lists a copy.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/exports.h"
#include "core/state.h"
#include "dated/date_directories.h"
#include "dated/forward_walk.h"
#include "dated/routing_rule.h"
#include "host/addresses.h"
#include "standin/fake_host.h"
#include "standin/files.h"
#include "standin/folders.h"

namespace {

constexpr HostAddr kRecord = 0x900000;

void check(bool condition, const std::string& expected = {}, const std::string& got = {}) {
    if (condition) return;
    std::fprintf(stderr, "expected [%s], got [%s]\n", expected.c_str(), got.c_str());
    __builtin_trap();
}

std::string cString(const std::string& bytes) { return std::string(bytes.c_str()); }

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    // Only what the rule reads is set afresh: the table's count and the
    // three host words of the campaign day.
    dateDirCount = 0;
    hostWrite<std::uint32_t>(kHostCampaignRecord, 0);
    clearStandinFiles();
    clearStandinFolders();

    const std::uint32_t raw = data[0] | (data[1] << 8);
    const std::int32_t dayNumber = (data[2] & 2) ? static_cast<std::int32_t>(raw * 65537u - 0x7FFF0000u)
                                                 : dayNumberFromDate(1, 1, 1899) + static_cast<std::int32_t>(raw);
    if (data[2] & 1) {
        hostWrite<std::int32_t>(kRecord + kCampaignDay, dayNumber);
        hostWrite<std::uint32_t>(kHostCampaignRecord, kRecord);
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, 2421775);
    } else {
        hostWrite<std::int32_t>(kHostDefaultCampaignDay, dayNumber);
    }

    std::vector<std::string> lines(1);
    for (std::size_t i = 3; i < size; ++i) {
        if (data[i] == '\n') lines.emplace_back();
        else lines.back().push_back(static_cast<char>(data[i]));
    }
    const std::string request = cString(lines[0]);
    const std::string name = fileNameOf(request);

    // The listing, and the table the scan should make of it.
    std::vector<std::string> table;
    std::set<std::string> readable;
    std::set<std::string> locked;
    std::set<std::string> known, listing;  // directories the index reads; those whose listing names the copy
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        const std::uint8_t flags = static_cast<std::uint8_t>(lines[i][0]);
        const std::string entryName = cString(lines[i].substr(1)).substr(0, kListedNameSize - 1);
        const bool directory = flags & 1;
        addListedEntry(lines[i].substr(1), directory ? kDirectoryAttribute : 0x20);
        const bool takesPlace = directory && entryName[0] != '.' &&
                                entryName.size() <= kLongestDateDirName && table.size() < kDateDirCapacity;
        if (!takesPlace) continue;
        table.push_back("date\\" + entryName);
        // Entries of the same name are one directory: known if any of them
        // says so, listing the copy if any holds it or held it. A listing
        // holds no name longer than a file system's 255 characters.
        if ((flags & 8) && name.size() <= 255) known.insert(table.back());
        if (flags & (2 | 16)) listing.insert(table.back());
        if (flags & 2) {
            const std::string copy = table.back() + "\\" + name;
            addStandinFile(copy);
            readable.insert(copy);
            if (flags & 4) {
                lockStandinFile(copy);
                locked.insert(copy);
            }
        }
    }
    addStandinFile(request);  // the requested file exists too, and may look like a dated copy
    readable.insert(request);
    // A listing the index knows names every copy on disk: the request
    // itself stands in a directory's place when its path is that
    // directory's candidate (a table entry "date\" and a request "date\\x").
    for (const std::string& directory : known) {
        std::vector<StandinFolderEntry> entries;
        if (listing.count(directory) || readable.count(directory + "\\" + name)) entries.push_back({name, ""});
        setStandinFolder(directory, entries);
    }
    scanDateDirectories();
    check(dateDirCount == table.size());
    for (std::size_t i = 0; i < table.size(); ++i) check(table[i] == dateDirs[i]);

    const std::string expected = forwardWalk(table, readable, request);
    char routed[kRoutedPathSize];
    const bool found = routedOpenPath(request.c_str(), routed);
    check(found == (expected != "(none)") && (!found || expected == routed), expected, found ? routed : "(none)");

    // The dated copy unless it is locked, else the request unless that is.
    const std::string opens = found && !locked.count(expected) ? expected : locked.count(request) ? "" : request;
    const WinHandle handle = RoutedCreateFileA(request.c_str(), 0x80000000u, 1, nullptr, 3, 0, nullptr);
    check(standinHandlePath(handle) == opens, opens, standinHandlePath(handle));
    int findData = 0;
    const WinHandle search = RoutedFindFirstFileA(request.c_str(), &findData);
    check(standinHandlePath(search) == opens, opens, standinHandlePath(search));
    return 0;
}
