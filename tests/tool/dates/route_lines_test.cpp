// The reader of Tamrix.log's route: lines: the lines the module writes,
// among the start-up report's, and logs cut short or malformed, refused with
// the line's number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dates/route_lines.h"

namespace {

// A start-up report and the request lines of the module's log test, as the
// module writes them (CR LF).
constexpr char kModuleLog[] =
    "Tamrix 1.163 2026-12-24 16:30:05 C:\\Games\\My Sim\\GAME.exe pid 1234 start-up 12 ms\r\n"
    "dates: 1 date directories listed; default campaign day 1918-07-01\r\n"
    "route: 1918-07-01 open data\\x.dat -> date\\180601\\x.dat\r\n"
    "route: 1918-07-01 open data\\own.dat -> its own file\r\n"
    "route: 1918-07-01 open data\\missing.dat -> error 2\r\n"
    "route: 1918-07-01 search data\\x.dat -> date\\180601\\x.dat\r\n"
    "route: 1918-07-01 search data\\*.dat -> its own file\r\n"
    "route: 1917-12-31 open My Files\\a -> b.dat -> file not found (2)\r\n"
    "route: 1918-07-01 open Spiele \xC3\x9C\\\xD0\x96.dat -> date\\180601\\\xD0\x96.dat\r\n"
    "route: requests after 1 MiB are not logged\r\n";

// Of the ten lines in kModuleLog, the two report lines give no entry, the seven requests give one
// each, and the closing notice only sets a flag. An empty return value means the whole log was
// accepted.
TEST(RouteLines, ReadsTheLinesTheModuleWrites) {
    RouteLog log;
    ASSERT_EQ(readRouteLog(kModuleLog, log), "");
    // Set by the last line, "requests after 1 MiB are not logged". That line begins with "route:"
    // too, so the reader has to know it before it looks for a campaign date.
    EXPECT_TRUE(log.capped);
    struct Expected {
        std::uint32_t line;
        int year, month, day;
        bool search;
        const char* request;
        RouteLine::Outcome outcome;
        // Filled only for DatedCopy, as error is only for Failed; in the other outcomes both must
        // come back empty and 0.
        const char* copy;
        std::uint32_t error;
    };
    const Expected expected[] = {
        {3, 1918, 7, 1, false, "data\\x.dat", RouteLine::DatedCopy, "date\\180601\\x.dat", 0},
        {4, 1918, 7, 1, false, "data\\own.dat", RouteLine::OwnFile, "", 0},
        {5, 1918, 7, 1, false, "data\\missing.dat", RouteLine::Failed, "", 2},
        {6, 1918, 7, 1, true, "data\\x.dat", RouteLine::DatedCopy, "date\\180601\\x.dat", 0},
        {7, 1918, 7, 1, true, "data\\*.dat", RouteLine::OwnFile, "", 0},
        // The last arrow parts the request from what it got; an error also by name.
        {8, 1917, 12, 31, false, "My Files\\a -> b.dat", RouteLine::Failed, "", 2},
        // A request of letters outside ASCII, as the module logs it: UTF-8.
        {9, 1918, 7, 1, false, "Spiele \xC3\x9C\\\xD0\x96.dat", RouteLine::DatedCopy, "date\\180601\\\xD0\x96.dat", 0},
    };
    // An assertion that ends the test, because the loop below indexes log.lines by the table's
    // length and would read past the end of a shorter list.
    ASSERT_EQ(log.lines.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const RouteLine& got = log.lines[i];
        const Expected& want = expected[i];
        SCOPED_TRACE(want.request);
        EXPECT_EQ(got.lineNumber, want.line);
        // The date is folded into one number, 1917-12-31 into 19171231, so one check covers all
        // three parts and a failure prints the whole date.
        EXPECT_EQ(got.year * 10000 + got.month * 100 + got.day, want.year * 10000 + want.month * 100 + want.day);
        EXPECT_EQ(got.search, want.search);
        EXPECT_EQ(got.request, want.request);
        EXPECT_EQ(got.outcome, want.outcome);
        EXPECT_EQ(got.copy, want.copy);
        EXPECT_EQ(got.error, want.error);
    }
}

// Having no requests is a valid result, not an error: both logs return an empty message and leave
// the list empty.
TEST(RouteLines, ALogWithoutRequestLinesHoldsNone) {
    RouteLog log;
    EXPECT_EQ(readRouteLog("", log), "");
    // The last line here has no line end and passes, while a route: line without one is refused in
    // the next test. Only for a request does the missing end mean that text may be lost.
    EXPECT_EQ(readRouteLog("Tamrix 1.163 start-up\r\nhost: fits", log), "") << "a report line needs no line end";
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(log.capped);
}

// Each bad line comes third, after a good one; the log read before stays.
TEST(RouteLines, RefusesALineCutShortOrMalformedWithItsNumber) {
    // Each row breaks one thing in an otherwise valid line. The error number 4294967296 is 2 to
    // the power of 32, one more than 32 bits hold, so it has to be refused rather than wrapped
    // round to 0.
    const struct {
        const char* line;
        // Only the start of the message; the "is neither" rows leave out the wording that follows.
        const char* why;
    } cases[] = {
        {"route: 1918-07-01 open data\\plane.d\r\n", "line 3: no \" -> \" and what the request got: the line is cut short"},
        {"route: 1918-07-01 open data\\x.dat -> \r\n", "line 3: nothing after \" -> \""},
        {"route: 1918-07-01 open data\\x.dat -> its own file", "line 3: cut short (no line end)"},
        {"route: 1918-07-01 op", "line 3: cut short (no line end)"},
        {"route: 1918-07-0\r\n", "line 3: no campaign date YYYY-MM-DD"},
        {"route: 1918-7-01 open x -> its own file\r\n", "line 3: no campaign date YYYY-MM-DD"},
        {"route: 1918-13-01 open x -> its own file\r\n", "line 3: the campaign date 1918-13-01 is no calendar date"},
        {"route:1918-07-01 open x -> its own file\r\n", "line 3: no space after \"route:\""},
        {"route: 1918-07-01 read x -> its own file\r\n", "line 3: no \"open\" or \"search\""},
        {"route: 1918-07-01 open  -> its own file\r\n", "line 3: no request before \" -> \""},
        {"route: 1918-07-01 open x -> date\\180601\r\n", "line 3: the copy date\\180601 is not date\\DIRECTORY\\NAME"},
        {"route: 1918-07-01 open x -> date\\\\x\r\n", "line 3: the copy date\\\\x is not date\\DIRECTORY\\NAME"},
        {"route: 1918-07-01 open x -> error two\r\n", "line 3: \"error two\" is neither"},
        {"route: 1918-07-01 open x -> error 4294967296\r\n", "line 3: \"error 4294967296\" is neither"},
        {"route: 1918-07-01 open x -> not found ()\r\n", "line 3: \"not found ()\" is neither"},
        {"route: 1918-07-01 open x -> ok\r\n", "line 3: \"ok\" is neither"},
        {"route: 1918-07-01 open x\t-> its own file\r\n", "line 3: a byte the module never writes"},
        // Of UTF-8, the module writes only whole printable characters.
        {"route: 1918-07-01 open caf\xE9 -> its own file\r\n", "line 3: a byte the module never writes"},
        {"route: 1918-07-01 open caf\xC3 -> its own file\r\n", "line 3: a byte the module never writes"},
        {"route: 1918-07-01 open x\xC2\x85 -> its own file\r\n", "line 3: a byte the module never writes"},
        {"route: 1918-07-01 open x\x7F -> its own file\r\n", "line 3: a byte the module never writes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RouteLog log;
        // Five blank entries stand for a log read earlier. The good line before the bad one would
        // make the count 1 or 6 if the reader stored entries as it went, so 5 shows that it hands
        // over its result only on success.
        log.lines.resize(5);
        const std::string why = readRouteLog(
            std::string("Tamrix 1.163\r\nroute: 1918-07-01 open a -> its own file\r\n") + c.line, log);
        // Searching backwards from position 0 can match only at the start, so this tests a prefix.
        // An empty message, meaning the bad line was accepted, gives npos and fails as well.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        EXPECT_EQ(log.lines.size(), 5u) << "the log read before is left as it was";
    }
}

}  // namespace
