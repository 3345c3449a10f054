// Crash blocks kept across the next starts, and the file this start's log
// goes to. A player who crashes starts the game again before anything
// else, and each start makes its log anew: so before it does, every earlier
// log in the folder that holds a crash block is kept under a name of its
// own, and every later report says how many starts ago that was, until a
// crash of its rank takes its place. A log holding a crash block is never
// emptied or overwritten:
//   - a crash after which the game may have ended becomes TamrixCrash.log
//     (the one there before dropped);
//   - faults the game caught and went on from become TamrixCrash.log too,
//     unless that holds a crash of the first kind, which they do not
//     replace: then TamrixCaught.log (the one there before dropped);
//   - where the move fails (a viewer holds the log without sharing its
//     deletion, or holds the kept file), the crash stays where it is, and
//     the next start tries again;
//   - this start writes Tamrix.log, or where that is another game's live
//     log, a crash that stays, or a file it cannot write, the first of
//     Tamrix2.log ... Tamrix4.log it can, looked at the same way.
// The report says what was kept where, and why, in lines of its own.
// A folder's starts take turns at this (platformStartLockTake).
#pragma once

#include <cstdint>

#include "core/kept_crash_scan.h"
#include "core/report_text.h"

constexpr const char* kKeptCrashFile = "TamrixCrash.log";
constexpr const char* kKeptCaughtFile = "TamrixCaught.log";
constexpr std::uint32_t kLogNameCount = 4;
extern const char* const kLogNames[kLogNameCount];  // "Tamrix.log", "Tamrix2.log", ...

// The most of an earlier file looked at: more than any log the module
// writes (1 MiB of requests, the report, the crash blocks and reload
// lines). A larger one is no log of the module's and is left as it is.
constexpr std::uint32_t kLargestEarlierLog = 8 * 1024 * 1024;
// The piece of it read at a time.
constexpr std::uint32_t kEarlierReadSize = 16 * 1024;

// Reads an earlier file through (platform/log_files.h), bounded by
// kLargestEarlierLog; what it holds in scan.
enum class EarlierRead : std::uint8_t { Absent, Read, HeldForWriting, Unreadable, TooLarge };
EarlierRead readEarlierFile(const char* name, CrashScan& scan, std::uint32_t* error);

// Before this start's log is made: keeps every earlier log's crash, picks
// the name this start writes (null: none can be written) and makes it
// (platformLogCreate, keepOpen as there).
const char* keepCrashesAndCreateLog(bool keepOpen);

// The report's lines of it: "earlier crash: FILE, N start(s) ago" for each
// file holding a crash of an earlier start, then a line for each thing not
// as usual ("kept: ...", "log: ...").
void keptCrashLines(ReportText& text);
