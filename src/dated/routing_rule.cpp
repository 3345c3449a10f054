#include "dated/routing_rule.h"

#include <cstring>

#include "dated/calendar.h"
#include "dated/candidates.h"
#include "dated/date_directories.h"
#include "dated/walk_stop.h"
#include "platform/files.h"

namespace {

// "%02u" of one field, at out; returns one past its last character.
char* appendTwoDigitsAtLeast(char* out, std::uint32_t value) {
    char digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (count < 2) digits[count++] = '0';
    while (count > 0) *out++ = digits[--count];
    return out;
}

const char* fileNameOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\') name = p + 1;
    return name;
}

void buildCandidate(char (&path)[kRoutedPathSize], std::uint32_t position, const char* name,
                    std::size_t nameLength) {
    const char* entry = dateDirs[position];
    const std::size_t entryLength = std::strlen(entry);  // at most kDateDirEntrySize - 1
    std::memcpy(path, entry, entryLength);
    path[entryLength] = '\\';
    std::memcpy(path + entryLength + 1, name, nameLength + 1);
}

}  // namespace

std::uint32_t formatDateString(char (&text)[kDateStringSize], std::int32_t month, std::int32_t day,
                               std::int32_t year) {
    char* end = appendTwoDigitsAtLeast(text, static_cast<std::uint32_t>(year) - 1900u);
    end = appendTwoDigitsAtLeast(end, static_cast<std::uint32_t>(month));
    end = appendTwoDigitsAtLeast(end, static_cast<std::uint32_t>(day));
    *end = '\0';
    return static_cast<std::uint32_t>(end - text);
}

std::uint32_t walkStop(const char* dateString) {
    for (std::uint32_t i = 0; i < dateDirCount; ++i)
        if (std::strcmp(dateDirs[i] + kDateDirPrefixLength, dateString) > 0) return i;
    return dateDirCount;
}

namespace {

// The walk from the stop backwards. Without an opener it stops at the first
// readable candidate; with one, that candidate is opened into *handle, and a
// listed copy is opened before any test.
bool walkCandidates(const char* requestedPath, char (&path)[kRoutedPathSize], const CandidateOpen* open,
                    WinHandle* handle) {
    path[0] = '\0';
    std::int32_t month = 0, day = 0, year = 0;
    currentCampaignDate(&month, &day, &year);
    char date[kDateStringSize];
    if (formatDateString(date, month, day, year) != 6) return false;

    const char* name = fileNameOf(requestedPath);
    const std::size_t nameLength = std::strlen(name);
    if (nameLength == 0 || nameLength > kLongestRoutedName) return false;

    CandidatePositions positions =
        candidatePositions(name, static_cast<std::uint32_t>(nameLength), rememberedWalkStop(date));
    std::uint32_t position = 0;
    bool listed = false;
    while (nextCandidatePosition(positions, &position, &listed)) {
        buildCandidate(path, position, name, nameLength);
        const bool openedFirst = open != nullptr && listed;
        if (openedFirst) {
            *handle = open->open(path, open->call);
            if (*handle != invalidHandle()) return true;
            if (platformLastCallFoundNothing()) continue;  // the index was behind: on below, on disk
        }
        // After a failed open, the test tells whether the walk would have
        // chosen this copy (and failed to open it just so) or passed over it.
        if (platformReadable(path)) {
            if (open != nullptr && !openedFirst) *handle = open->open(path, open->call);
            return true;
        }
    }
    path[0] = '\0';
    return false;
}

}  // namespace

bool routedOpenPath(const char* requestedPath, char (&routedPath)[kRoutedPathSize]) {
    return walkCandidates(requestedPath, routedPath, nullptr, nullptr);
}

WinHandle openRoutedCopy(const char* requestedPath, const CandidateOpen& open) {
    char path[kRoutedPathSize];
    WinHandle handle = invalidHandle();
    walkCandidates(requestedPath, path, &open, &handle);
    return handle;
}
