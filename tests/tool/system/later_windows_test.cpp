/*
 * Pins the helpers that stand in for what older Windows lacks: a tick count carried on in 64 bits,
 * a case-blind comparison of names, and the text for a failed load. The first test is plain
 * arithmetic and runs on any platform; the others call Windows itself.
 */
#include "system/later_windows.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include "system/launch.h"
#endif

// The last 64-bit count supplies the high half. A low half smaller than the last one means a wrap:
// 1 after 0x2FFFFFFFF raises the high half from 2 to 3, giving 0x300000001.
TEST(LaterWindows, TicksCarriedOnPastEachWrapOfThirtyTwoBits) {
    const struct {
        unsigned long now;
        unsigned long long last, carried;
    } cases[] = {
        {5, 0, 5},
        {5, 5, 5},
        {0xFFFFFFF0ul, 10, 0xFFFFFFF0ull},
        {3, 0xFFFFFFF0ull, 0x100000003ull},              // wrapped since
        {0xFFFFFFF5ul, 0x1FFFFFFF0ull, 0x1FFFFFFF5ull},  // after one wrap, before the next
        {1, 0x2FFFFFFFFull, 0x300000001ull},
    };
    for (const auto& c : cases) EXPECT_EQ(ticksCarriedOn(c.now, c.last), c.carried) << c.now << " after " << c.last;
}

#if defined(_WIN32)
TEST(LaterWindows, XpsTickCountFollowsGetTickCount) {
    const unsigned long long first = olderTickCount64();
    const DWORD plain = GetTickCount();
    Sleep(20);
    const unsigned long long second = olderTickCount64();
    // GetTickCount moves in steps of some 10 to 16 ms, so a sleep of 20 may show as less.
    EXPECT_GE(second, first + 15);
    EXPECT_LE(second - first, 5000u);
    // Subtracted as DWORDs, so a wrap between the two readings still gives the small true
    // distance.
    EXPECT_LE(static_cast<DWORD>(second) - plain, 5000u);
    // Where Windows has GetTickCount64 the two differ by whole wraps only.
    if (windowsIsVistaOrLater()) EXPECT_LE((tickCount64() & 0xFFFFFFFFull) - (second & 0xFFFFFFFFull), 5000u);
}

TEST(LaterWindows, XpsComparisonOfNamesAgreesWithTheOrdinalOne) {
    const struct {
        const wchar_t *a, *b;
        bool same;
    } cases[] = {
        {L"C:\\Games\\Aces", L"c:\\GAMES\\aces", true},
        {L"C:\\Games\\Aces", L"C:\\Games\\Ace", false},
        {L"C:\\Spiele\\Fl\u00fcge", L"C:\\SPIELE\\FL\u00dcGE", true},     // u and U with diaeresis
        {L"D:\\\u0418\u0433\u0440\u044b", L"d:\\\u0438\u0413\u0420\u042b", true},  // Cyrillic
        {L"\u03b1\u03b2\u03b3", L"\u0391\u0392\u0393", true},              // Greek
        {L"stra\u00dfe", L"STRASSE", false},                                // sharp s is one unit, not two
        {L"e\u0301", L"\u00c9", false},                                     // not normalised
        {L"", L"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameInInvariantUpperCase(c.a, c.b), c.same) << c.b;
        EXPECT_EQ(sameIgnoringCase(c.a, c.b), c.same) << c.b;
    }
}

// Both texts name the same two causes; the flag, true for later Windows, decides which comes
// first.
TEST(LaterWindows, TheLoadersEntryPointStatusReadForEachWindows) {
    EXPECT_STREQ(loaderFailure(0xC0000139, true),
                 "the module did not load: the DLL exports no getVersion (it is not Tamrix.dll), or it imports a "
                 "function this Windows lacks");
    EXPECT_STREQ(loaderFailure(0xC0000139, false),
                 "the module did not load: the DLL imports a function Windows XP lacks (a build for later Windows), "
                 "or it exports no getVersion (it is not Tamrix.dll)");
    EXPECT_STREQ(loaderFailure(0xC0000135, false), loaderFailure(0xC0000135, true));
    EXPECT_EQ(loaderFailure(0, true), nullptr);
}
#endif
