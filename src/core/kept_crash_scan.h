// What an earlier log holds, read line by line as it streams through in
// pieces of any size: its crash blocks and whether the game went on after
// each, the "earlier crash:" lines of its report, and the time of its
// first line. A line ends at LF or at a run of zero bytes (a write that
// failed or fell short leaves zeros where its bytes were to be); only a
// line's first kScanLineRoom bytes are looked at. Fixed room, no allocation.
#pragma once

#include <cstdint>

constexpr std::uint32_t kScanLineRoom = 256;
constexpr std::uint32_t kScanTieRoom = 32;     // blocks whose outcome can be tied to them
constexpr std::uint32_t kScanEarlierRoom = 8;  // "earlier crash:" lines kept
constexpr std::uint32_t kScanNameRoom = 32;

struct EarlierCrashLine {
    char file[kScanNameRoom];  // "TamrixCrash.log"
    std::uint32_t startsAgo;
};

struct CrashScan {
    std::uint32_t blocks;        // crash blocks begun
    std::uint32_t caughtBlocks;  // of them, those after which the game went on
    EarlierCrashLine earlier[kScanEarlierRoom];
    std::uint32_t earlierCount;
    std::uint64_t startedAt;  // YYYYMMDDHHMMSS of the first line, 0 when it is not the module's
    // Where the scan stands within a line.
    char line[kScanLineRoom];
    std::uint32_t lineLength, lineBytes;
    bool inZeros, firstLineDone, blockOpen, openBlockCaught;
    struct Tie {
        std::uint32_t fault, thread;
        bool caught;
    } ties[kScanTieRoom];
    std::uint32_t tieCount;
    bool tiesOverflowed;  // a block whose outcome could not be followed: taken as not caught
};

void beginCrashScan(CrashScan& scan);
void feedCrashScan(CrashScan& scan, const char* bytes, std::uint32_t length);
// The last line, which no line end closed.
void endCrashScan(CrashScan& scan);

bool holdsCrash(const CrashScan& scan);
// A block after which it is not known that the game went on: a fault that
// ended the game, or may have.
bool holdsFatalCrash(const CrashScan& scan);
// N of the report's "earlier crash: FILE, N start(s) ago"; 0 for none.
std::uint32_t earlierStartsAgo(const CrashScan& scan, const char* file);
