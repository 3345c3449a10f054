// The crash block as the handlers compose it: where an address lies (the
// module's image, bytes a patch group wrote, the game's executable, another
// module with its version, nothing), the lines in their order, and text
// kept within its buffer.
#include "core/crash_report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/hook_trace.h"
#include "core/startup_notes.h"

namespace {

constexpr HostAddr kOwnBase = 0x10000000;
// The image spans 0x10000000 up to but not including 0x10020000; a case below uses that end as an
// address outside it.
constexpr std::uint32_t kOwnSize = 0x20000;

const ModuleSpan kGame{0x400000, 0x600000, "GAME.exe"};
// The game is in this list as well as being handed over on its own in kPlaces, so an address in it
// must still be called the game's and not just some module's.
const ModuleSpan kModules[] = {kGame, {0x20000000, 0x8000, "OTHER.dll"}, {0x30000000, 0x8000, "PLAIN.dll"}};

// Knows a version for OTHER.dll alone. For PLAIN.dll it returns false with the version unwritten,
// which the block must show as "(no version)".
bool versionOf(const ModuleSpan& module, FileVersion* version) {
    if (std::strcmp(module.name, "OTHER.dll") != 0) return false;
    *version = {2, 5, 0, 1};
    return true;
}

// The 3 is the length of kModules and has to change with it.
const CrashPlaces kPlaces{kOwnBase, kOwnSize, &kGame, kModules, 3, versionOf};

// Splits by the text's length, since nothing here promises a terminator. Each line must be
// non-empty and end in CR before its LF; the CR is then dropped, so expected lines are written
// without line ends.
std::vector<std::string> lines(const CrashText& text) {
    std::vector<std::string> out;
    std::istringstream in(std::string(text.bytes, text.length));
    for (std::string line; std::getline(in, line);) {
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        out.push_back(line);
    }
    return out;
}

// What is not set here stays zero, which is why most registers in the expected block read
// 0x00000000. The two parameters make the access violation one of "writing 0x10".
CrashFacts factsAt(HostAddr address) {
    CrashFacts facts{};
    facts.time = LocalTime{2026, 12, 5, 9, 7, 3};
    facts.code = 0xC0000005;
    facts.thread = 77;
    facts.number = 1;
    facts.address = address;
    facts.parameterCount = 2;
    facts.parameters[0] = 1;
    facts.parameters[1] = 0x10;
    return facts;
}

// A motion hook written at 0x4068C2 (16 bytes) by start-up.
void noteMotionHookWritten() {
    // The notes are shared by the whole process, so old ones go first. The step is begun before
    // its write is noted, because the write carries no name itself: the block's "motion hook"
    // comes from the step.
    clearStartUpNotes();
    noteStepBegun("installMotionHook");
    noteHostWrite(0x4068C2, 16, true, 0);
}

// The cases sit on the edges of ranges. The patch covers 0x4068C2 to 0x4068D1, as 0x4068C2 + 16 =
// 0x4068D2 is the first byte past it; that one is the game's own, at 0x4068D2 - 0x400000 = 0x68D2.
// Likewise 0x30008000 is one past PLAIN.dll's 0x8000 bytes and belongs to no module.
TEST(CrashReport, WhereAnAddressLiesIsSaidByWhoseItIs) {
    noteMotionHookWritten();
    const struct {
        HostAddr address;
        const char* at;
    } cases[] = {
        {kOwnBase + 0x1234, "crash: at Tamrix.dll+0x1234"},
        {0x4068C2, "crash: at the game's code at 0x4068C2, in bytes Tamrix.dll patched (motion hook)"},
        {0x4068D1, "crash: at the game's code at 0x4068D1, in bytes Tamrix.dll patched (motion hook)"},
        {0x4068D2, "crash: at the game's own code at 0x4068D2 (GAME.exe+0x68D2)"},
        {0x20001040, "crash: at OTHER.dll+0x1040 (version 2.5.0.1)"},
        {0x30000010, "crash: at PLAIN.dll+0x10 (no version)"},
        {0x30008000, "crash: at 0x30008000 (in no loaded module)"},
        {kOwnBase + kOwnSize, "crash: at 0x10020000 (in no loaded module)"},
    };
    for (const auto& c : cases) {
        char bytes[kCrashBlockSize];
        CrashText text{bytes, sizeof bytes, 0};
        composeCrashHead(text, factsAt(c.address), kPlaces);
        const std::vector<std::string> block = lines(text);
        // Fatal, unlike the checks in lines(), because block[1] must exist before it is read.
        ASSERT_GE(block.size(), 2u);
        EXPECT_EQ(block[1], c.at);
    }
    clearStartUpNotes();
}

// Each compose call appends to the same text, so the order of the calls is the order of the
// expected lines. The outcome is composed twice, for both endings, though one fault has only one.
TEST(CrashReport, TheBlockSaysWhatWhenTheRegistersTheHookTheStackAndTiesItsOutcome) {
    noteMotionHookWritten();
    CrashFacts facts = factsAt(kOwnBase + 0x10);
    facts.number = 3;
    facts.eax = 0xDEAD0000;
    facts.eflags = 0x202;
    facts.lastHook = static_cast<std::uint32_t>(Hook::Motion);
    facts.clockKnown = true;
    facts.hostClockMs = 120500;
    // 0x4068CB is 9 bytes into the 16 patched ones, so it is named by the hook; 0x20000004 is
    // OTHER.dll+0x4. The first return address gets the "stack:" line, the next "also on the
    // stack:".
    facts.returns[0] = 0x4068CB;
    facts.returns[1] = 0x20000004;
    facts.returnCount = 2;
    facts.chained = 1;
    char bytes[kCrashBlockSize];
    CrashText text{bytes, sizeof bytes, 0};
    composeCrashHead(text, facts, kPlaces);
    // Of 1000 faults 2 were written, so the count line must say 1000 - 2 = 998 not written.
    const CrashRepeats repeats{1000, LocalTime{2026, 12, 5, 9, 7, 3}, LocalTime{2026, 12, 5, 9, 8, 41}, 2};
    composeCrashRepeats(text, repeats);
    composeCrashTail(text, 3, 77, CrashSeen::FirstChance);
    composeCrashOutcome(text, 3, 77, CrashOutcome::GameWentOn, &repeats);
    // A count of 1 is no repeat: the outcome line must leave out the "same fault" words even
    // though repeats are passed.
    const CrashRepeats once{1, repeats.first, repeats.first, 1};
    composeCrashOutcome(text, 3, 77, CrashOutcome::ProcessEnding, &once);
    composeCrashRepeatCount(text, 3, 77, repeats);
    // The whole list is compared, so a missing, extra or misplaced line fails as well as a wrong
    // word.
    EXPECT_EQ(lines(text), (std::vector<std::string>{
                               "crash: 2026-12-05 09:07:03 access violation (0xC0000005) writing 0x10, thread 77, "
                               "fault 3",
                               "crash: at Tamrix.dll+0x10",
                               "crash: registers EAX=0xDEAD0000 EBX=0x00000000 ECX=0x00000000 EDX=0x00000000 "
                               "ESI=0x00000000 EDI=0x00000000 EBP=0x00000000 ESP=0x00000000 EIP=0x00000000 "
                               "EFLAGS=0x00000202",
                               "crash: last hook on this thread: the motion hook (updateLinearMotion), host clock "
                               "120500 ms",
                               "crash: stack: the game's code at 0x4068CB, in bytes Tamrix.dll patched (motion hook)",
                               "crash: also on the stack: OTHER.dll+0x4",
                               "crash: the same fault 1000 times, first at 09:07:03, last at 09:08:41 (this block is "
                               "the last one's)",
                               "crash: fault 3 of thread 77: seen as it happened; what came of it follows in a line "
                               "of its own",
                               "crash: fault 3 of thread 77: the game went on (it caught the fault); the same fault "
                               "1000 times, first at 09:07:03, last at 09:08:41",
                               "crash: fault 3 of thread 77: the process is ending (the fault was not caught)",
                               "crash: fault 3 of thread 77: the same fault 1000 times, first at 09:07:03, last at "
                               "09:08:41; 998 of them not written",
                           }));
    clearStartUpNotes();
}

TEST(CrashReport, KindsOfFaultAreNamed) {
    const struct {
        std::uint32_t code;
        // For an access violation the first value picks the verb (0 reading, 8 executing;
        // factsAt's 1 is writing) and the second is the address touched. Other codes must show
        // neither, even with a parameter count of 2.
        std::uint32_t parameters[2];
        const char* first;
    } cases[] = {
        {0xC0000005, {0, 0xDEAD003C}, "access violation (0xC0000005) reading 0xDEAD003C, thread 77, fault 1"},
        {0xC0000005, {8, 0x12345678}, "access violation (0xC0000005) executing 0x12345678, thread 77, fault 1"},
        {0xC0000094, {0, 0}, "integer divide by zero (0xC0000094), thread 77, fault 1"},
        {0xC00000FD, {0, 0}, "stack overflow (0xC00000FD), thread 77, fault 1"},
        {0xC000001D, {0, 0}, "illegal instruction (0xC000001D), thread 77, fault 1"},
        {0xC0001234, {0, 0}, "exception (0xC0001234), thread 77, fault 1"},
    };
    for (const auto& c : cases) {
        CrashFacts facts = factsAt(kOwnBase);
        facts.code = c.code;
        facts.parameters[0] = c.parameters[0];
        facts.parameters[1] = c.parameters[1];
        char bytes[kCrashBlockSize];
        CrashText text{bytes, sizeof bytes, 0};
        composeCrashHead(text, facts, kPlaces);
        // Only the first line is compared, so no start-up notes are needed: where the address lies
        // is said in the second.
        EXPECT_EQ(lines(text)[0], std::string("crash: 2026-12-05 09:07:03 ") + c.first);
    }
}

TEST(CrashReport, TextStaysWithinItsBufferAndEndsItsLastLine) {
    char bytes[48];
    std::memset(bytes, '#', sizeof bytes);
    // The text is told of 40 of the 48 bytes; the last 8 keep their '#' to show a write past the
    // limit.
    CrashText text{bytes, 40, 0};
    text.line("a name far too long for the buffer it goes into, cut").hex(0xABCDEF).endLine();
    text.line("more").endLine();
    // Room for the line end is held back: 38 characters, "crash: " among them, plus CR LF make 40.
    // The cut drops the hex number whole, and the second line adds nothing to a full buffer.
    EXPECT_EQ(text.length, 40u);
    EXPECT_EQ(std::string(bytes, 38), "crash: a name far too long for the buf");
    EXPECT_EQ(bytes[38], '\r');
    EXPECT_EQ(bytes[39], '\n');
    EXPECT_EQ(bytes[40], '#');
    char small[16];
    CrashText numbers{small, sizeof small, 0};
    // Zero still gets a digit, 7 is padded to three places, and text begun without line() has no
    // "crash: " in front.
    numbers.hex(0).text(" ").decimal(7, 3).endLine();
    EXPECT_EQ(std::string(small, numbers.length), "0x0 007\r\n");
}

}  // namespace
