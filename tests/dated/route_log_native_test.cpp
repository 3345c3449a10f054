// The request log's lines: one per distinct request, date and result, whole
// whatever the threads, and a last line at the cap.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "dated/calendar.h"
#include "dated/route_log.h"
#include "standin/report.h"
#include "support/host_space.h"

namespace {

class RouteLog : public testing::Test {
protected:
    void SetUp() override {
        resetHostSpace();
        resetStandinReport();
        setDefaultCampaignDay(dayNumberFromDate(7, 1, 1918));
        std::uint32_t error = 0;
        // A fatal failure here or on the next line makes GoogleTest skip the test body, so no test
        // runs without a log.
        ASSERT_TRUE(platformLogCreate("Tamrix.log", true, &error));
        ASSERT_TRUE(beginRouteLog(0));
    }
    void TearDown() override { resetStandinReport(); }
};

TEST_F(RouteLog, EachDistinctRequestDateAndResultOnce) {
    logRoute(RouteKind::Open, "data\\plane.dat", "date\\180601\\plane.dat", false, 0);
    logRoute(RouteKind::Open, "data\\plane.dat", "date\\180601\\plane.dat", false, 0);
    logRoute(RouteKind::Search, "data\\*.dat", nullptr, false, 0);
    logRoute(RouteKind::Open, "data\\missing.dat", nullptr, true, 2);
    // For a failed call the result is its error code, so this repeats the call above despite the
    // path and adds no line.
    logRoute(RouteKind::Open, "data\\missing.dat", "ignored when failed", true, 2);
    logRoute(RouteKind::Open, "data\\missing.dat", nullptr, true, 5);     // another error
    logRoute(RouteKind::Open, "data\\missing.dat", nullptr, true, 9999);  // one without a name
    logRoute(RouteKind::Open, "data\\plane.dat", nullptr, false, 0);      // the copy gone: its own file
    logRoute(RouteKind::Search, "data\\plane.dat", nullptr, false, 0);    // a search of the same name
    // The request in the ANSI code page (the stand-in's is Latin-1), logged as
    // UTF-8; a control character as '?'.
    logRoute(RouteKind::Open, "caf\xE9\n.dat", nullptr, false, 0);
    logRoute(RouteKind::Open, "data\\\xDC.dat", "date\\180601\\\xDC.dat", false, 0);
    // The date is part of what makes a request distinct, so the very first request gets a second
    // line under the new day.
    setDefaultCampaignDay(dayNumberFromDate(11, 1, 1918));
    logRoute(RouteKind::Open, "data\\plane.dat", "date\\180601\\plane.dat", false, 0);  // another day
    // A null request writes nothing: thirteen calls, less two repeats and this one, give the ten
    // lines below.
    logRoute(RouteKind::Open, nullptr, nullptr, true, 123);
    EXPECT_EQ(standinLogText(),
              "route: 1918-07-01 open data\\plane.dat -> date\\180601\\plane.dat\r\n"
              "route: 1918-07-01 search data\\*.dat -> its own file\r\n"
              "route: 1918-07-01 open data\\missing.dat -> file not found (2)\r\n"
              "route: 1918-07-01 open data\\missing.dat -> access denied (5)\r\n"
              "route: 1918-07-01 open data\\missing.dat -> error 9999\r\n"
              "route: 1918-07-01 open data\\plane.dat -> its own file\r\n"
              "route: 1918-07-01 search data\\plane.dat -> its own file\r\n"
              "route: 1918-07-01 open caf\xC3\xA9?.dat -> its own file\r\n"
              "route: 1918-07-01 open data\\\xC3\x9C.dat -> date\\180601\\\xC3\x9C.dat\r\n"
              "route: 1918-11-01 open data\\plane.dat -> date\\180601\\plane.dat\r\n");
}

TEST_F(RouteLog, PastTheCapOneLastLineAndNothingMore) {
    // Starts with 200 bytes left. Each request line takes 51 bytes with its CRLF, so three take
    // 153 and the 44-byte closing line brings it to 197; a fourth request would need 204.
    ASSERT_TRUE(beginRouteLog(kRouteLogCap - 200));
    for (int i = 0; i < 10; ++i) logRoute(RouteKind::Open, ("data\\file" + std::to_string(i)).c_str(), nullptr, false, 0);
    const std::string expected = "route: 1918-07-01 open data\\file0 -> its own file\r\n"
                                 "route: 1918-07-01 open data\\file1 -> its own file\r\n"
                                 "route: 1918-07-01 open data\\file2 -> its own file\r\n"
                                 "route: requests after 1 MiB are not logged\r\n";
    EXPECT_EQ(standinLogText(), expected);
    EXPECT_LE(kRouteLogCap - 200 + standinLogText().size(), kRouteLogCap);
}

// Eight threads bring the same 300 requests: each line exactly once, whole.
TEST_F(RouteLog, ThreadsNeverDoubleOrMixLines) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 300; ++i) {
                // 7 shares no factor with 300, so each thread meets every n once, from its own
                // starting point: thread 0 at 0, thread 1 at 13.
                const int n = (i * 7 + t * 13) % 300;
                const std::string request = "data\\file" + std::to_string(n) + ".dat";
                // Kind and result depend on n alone, so all threads send identical requests: 3 is
                // an open with a dated copy, 4 a search without one.
                logRoute(n % 2 ? RouteKind::Open : RouteKind::Search, request.c_str(),
                         n % 3 ? nullptr : "date\\180601\\copy.dat", false, 0);
            }
        });
    for (std::thread& thread : threads) thread.join();
    std::map<std::string, int> count;
    const std::string& text = standinLogText();
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find("\r\n", from);
        // A cut last line must end the test here: npos + 2 wraps round to 1 and the loop would
        // never finish.
        ASSERT_NE(end, std::string::npos);
        ++count[text.substr(from, end - from)];
        from = end + 2;
    }
    // 2400 calls leave 300 different lines; a mixed line would show up as an extra key.
    EXPECT_EQ(count.size(), 300u);
    for (const auto& [line, times] : count) {
        EXPECT_EQ(times, 1) << line;
        EXPECT_EQ(line.rfind("route: 1918-07-01 ", 0), 0u) << line;
    }
}

}  // namespace
