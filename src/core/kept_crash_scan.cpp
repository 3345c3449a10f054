#include "core/kept_crash_scan.h"

#include <cstring>

namespace {

bool startsWith(const char* text, std::uint32_t length, const char* prefix) {
    const std::uint32_t count = static_cast<std::uint32_t>(std::strlen(prefix));
    return length >= count && std::memcmp(text, prefix, count) == 0;
}

bool digits(const char* text, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// A decimal number at text, up to 9 digits; false for none.
bool numberAt(const char* text, std::uint32_t length, std::uint32_t* value, std::uint32_t* used) {
    std::uint32_t n = 0, i = 0;
    for (; i < length && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + static_cast<std::uint32_t>(text[i] - '0');
    *value = n;
    *used = i;
    return i != 0 && (i == length || text[i] < '0' || text[i] > '9');
}

// "Tamrix VERSION YYYY-MM-DD HH:MM:SS ..."
std::uint64_t startedAt(const char* line, std::uint32_t length) {
    if (!startsWith(line, length, "Tamrix ")) return 0;
    std::uint32_t at = 7;
    while (at < length && line[at] != ' ') ++at;
    const char* t = line + at + 1;
    if (at + 1 + 19 > length || !digits(t, 4) || t[4] != '-' || !digits(t + 5, 2) || t[7] != '-' ||
        !digits(t + 8, 2) || t[10] != ' ' || !digits(t + 11, 2) || t[13] != ':' || !digits(t + 14, 2) ||
        t[16] != ':' || !digits(t + 17, 2))
        return 0;
    std::uint64_t value = 0;
    for (std::uint32_t i = 0; i < 19; ++i)
        if (t[i] >= '0' && t[i] <= '9') value = value * 10 + static_cast<std::uint64_t>(t[i] - '0');
    return value;
}

constexpr char kFollows[] = "; what came of it follows in a line of its own";

// "crash: fault N of thread T: SAID": false for another line.
bool tieOf(const char* line, std::uint32_t length, std::uint32_t* fault, std::uint32_t* thread, std::uint32_t* said) {
    constexpr std::uint32_t kFault = 13;  // "crash: fault "
    constexpr std::uint32_t kThread = 11;  // " of thread "
    std::uint32_t used = 0, at = kFault;
    if (!startsWith(line, length, "crash: fault ") || !numberAt(line + at, length - at, fault, &used)) return false;
    at += used;
    if (!startsWith(line + at, length - at, " of thread ")) return false;
    at += kThread;
    if (!numberAt(line + at, length - at, thread, &used)) return false;
    at += used;
    if (!startsWith(line + at, length - at, ": ")) return false;
    *said = at + 2;
    return true;
}

bool saysTheGameWentOn(const char* said, std::uint32_t length) {
    return startsWith(said, length, "the game went on") || startsWith(said, length, "the thread caught its fault");
}

void closeOpenBlock(CrashScan& scan) {
    // A block that lost its last line: no outcome can be tied to it.
    if (scan.blockOpen && scan.openBlockCaught) ++scan.caughtBlocks;
    scan.blockOpen = false;
}

void takeLine(CrashScan& scan) {
    const char* line = scan.line;
    std::uint32_t length = scan.lineLength;
    if (length > 0 && line[length - 1] == '\r' && scan.lineBytes == length) --length;
    const bool whole = scan.lineBytes <= kScanLineRoom;
    if (!scan.firstLineDone) {
        scan.firstLineDone = true;
        scan.startedAt = startedAt(line, length);
    }
    if (startsWith(line, length, "earlier crash: ")) {
        // "earlier crash: FILE, N start(s) ago"
        const char* rest = line + 15;
        const std::uint32_t restLength = length - 15;
        std::uint32_t comma = 0;
        while (comma < restLength && rest[comma] != ',') ++comma;
        std::uint32_t n = 0, used = 0;
        if (comma == 0 || comma >= kScanNameRoom || comma + 2 > restLength || rest[comma + 1] != ' ' ||
            !numberAt(rest + comma + 2, restLength - comma - 2, &n, &used) || scan.earlierCount == kScanEarlierRoom)
            return;
        EarlierCrashLine& entry = scan.earlier[scan.earlierCount++];
        std::memcpy(entry.file, rest, comma);
        entry.file[comma] = '\0';
        entry.startsAgo = n;
        return;
    }
    if (!startsWith(line, length, "crash: ")) return;
    if (length >= 12 && digits(line + 7, 4) && line[11] == '-') {
        closeOpenBlock(scan);
        ++scan.blocks;
        scan.blockOpen = true;
        scan.openBlockCaught = false;
        return;
    }
    std::uint32_t fault = 0, thread = 0, said = 0;
    if (tieOf(line, length, &fault, &thread, &said)) {
        const std::uint32_t follows = sizeof kFollows - 1;
        const bool last = whole && length >= follows && std::memcmp(line + length - follows, kFollows, follows) == 0;
        if (last && scan.blockOpen) {
            scan.blockOpen = false;
            if (scan.tieCount == kScanTieRoom) scan.tiesOverflowed = true;
            else scan.ties[scan.tieCount++] = CrashScan::Tie{fault, thread, false};
        } else if (!last && saysTheGameWentOn(line + said, length - said)) {
            for (std::uint32_t i = scan.tieCount; i-- > 0;) {
                CrashScan::Tie& tie = scan.ties[i];
                if (tie.fault != fault || tie.thread != thread) continue;
                if (!tie.caught) ++scan.caughtBlocks;
                tie.caught = true;
                break;
            }
        }
        return;
    }
    // An earlier release ended its blocks with their outcome.
    if (scan.blockOpen && startsWith(line, length, "crash: the game went on")) {
        scan.openBlockCaught = true;
        closeOpenBlock(scan);
    } else if (scan.blockOpen && startsWith(line, length, "crash: the process is ending")) {
        closeOpenBlock(scan);
    }
}

void endLine(CrashScan& scan) {
    takeLine(scan);
    scan.lineLength = 0;
    scan.lineBytes = 0;
}

}  // namespace

void beginCrashScan(CrashScan& scan) { std::memset(&scan, 0, sizeof scan); }

void feedCrashScan(CrashScan& scan, const char* bytes, std::uint32_t length) {
    for (std::uint32_t i = 0; i < length; ++i) {
        const char c = bytes[i];
        if (c == '\0') {
            // A run of zeros is one line end, however long.
            if (!scan.inZeros) endLine(scan);
            scan.inZeros = true;
            continue;
        }
        scan.inZeros = false;
        if (c == '\n') {
            endLine(scan);
            continue;
        }
        if (scan.lineLength < kScanLineRoom) scan.line[scan.lineLength++] = c;
        if (scan.lineBytes <= kScanLineRoom) ++scan.lineBytes;
    }
}

void endCrashScan(CrashScan& scan) {
    if (scan.lineBytes != 0) endLine(scan);
    closeOpenBlock(scan);
}

bool holdsCrash(const CrashScan& scan) { return scan.blocks != 0; }

bool holdsFatalCrash(const CrashScan& scan) { return scan.blocks > scan.caughtBlocks || scan.tiesOverflowed; }

std::uint32_t earlierStartsAgo(const CrashScan& scan, const char* file) {
    for (std::uint32_t i = 0; i < scan.earlierCount; ++i)
        if (std::strcmp(scan.earlier[i].file, file) == 0) return scan.earlier[i].startsAgo;
    return 0;
}
