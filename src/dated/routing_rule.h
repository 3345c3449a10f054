// The choice of a dated copy for a file that the host opens or searches for.
//
// The date string is "%02u%02u%02u" of (year - 1900, month, day) of the
// current campaign date; only a six-character one (the years 1900 to 1999)
// routes. The file name is what follows the request's last backslash (the
// whole request without one; '/' and ':' are part of it). The walk over
// dateDirs stops at the first entry whose directory name compares greater
// than the date string (strcmp); of the entries before the stop, the last
// one in table order whose directory holds a readable file of that name is
// chosen. The choice is found from the stop backwards, so a file in the
// newest qualifying directory costs one disk operation whatever the table's
// size.
#pragma once

#include <cstdint>

#include "core/exports.h"
#include "core/state.h"

// Room for one candidate path: an entry, a backslash, the file name, a NUL.
constexpr std::uint32_t kRoutedPathSize = 2312;
// A file name longer than this could not be put behind every entry, so a
// request with one is not routed.
constexpr std::uint32_t kLongestRoutedName = kRoutedPathSize - kDateDirEntrySize - 1;

constexpr std::uint32_t kDateStringSize = 120;

// Writes the date string of a calendar date; returns its length.
std::uint32_t formatDateString(char (&text)[kDateStringSize], std::int32_t month, std::int32_t day,
                               std::int32_t year);

// The position of the first entry whose name compares greater than the date
// string, or dateDirCount when there is none.
std::uint32_t walkStop(const char* dateString);

// The routed path of a request, built in the caller's room; false when there
// is none (then the room holds nothing of use).
bool routedOpenPath(const char* requestedPath, char (&routedPath)[kRoutedPathSize]);

// A routed call's open of a candidate path: the real function with the
// caller's other arguments (in `call`). It must fail on a path that does not
// exist (never create one), so a copy that the index lists is opened
// without testing it first.
struct CandidateOpen {
    WinHandle (*open)(const char* path, void* call);
    void* call;
};

// The dated copy that routedOpenPath chooses, opened; invalidHandle() when
// there is none or its open failed, and the caller opens the request. A copy
// that the index lists is opened at once, without the readability test: if
// that open finds no such file or path, the index was behind and the walk
// goes on below it on disk; if it fails otherwise, the readability test
// tells whether the walk would have chosen that copy (then its open failed,
// as here) or passed over it.
WinHandle openRoutedCopy(const char* requestedPath, const CandidateOpen& open);
