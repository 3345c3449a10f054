// Crash blocks kept across the next starts. A player who crashes starts the
// game again before anything else, and each start makes Tamrix.log anew: so
// before it does, a log holding a crash block becomes TamrixCrash.log (the
// one kept before it dropped), and every later report says how many starts
// ago that was, until the next crash takes its place. One file, never more
// than a log's size.
#pragma once

#include <cstdint>

constexpr const char* kKeptCrashFile = "TamrixCrash.log";
// How much of the earlier log is looked at: its report (where the line of an
// earlier kept crash stands) and its end (where crash blocks stand).
constexpr std::uint32_t kEarlierHeadSize = 16 * 1024;
constexpr std::uint32_t kEarlierTailSize = 64 * 1024;

struct KeptCrash {
    bool keepNow;             // the earlier log holds a crash block: it becomes the kept file
    std::uint32_t startsAgo;  // of the kept file's start, counting this one; 0: none kept (or not known)
};

// From the earlier log's head and tail and whether a kept file is there.
KeptCrash keptCrashOf(const char* head, std::uint32_t headLength, const char* tail, std::uint32_t tailLength,
                      bool keptFileExists);

// Before the log is made anew: keeps it where it holds a crash block, and
// notes what the report's line says (platform/report.h reads and moves).
void keepEarlierCrash();
// The report's line of it, "earlier crash: TamrixCrash.log, N start(s) ago";
// nothing when none is kept.
const KeptCrash& earlierCrash();
