// The request lines of Tamrix.log ([System] Log=2): one `route:` line for
// each distinct file request the host made through its two import slots,
//   route: 1918-07-01 open data\plane.dat -> date\180601\plane.dat
//   route: 1918-07-01 search data\*.dat -> its own file
//   route: 1918-07-01 open data\map.dat -> error 2
// (a failed call's error also as a name with its number: "file not found (2)"),
// and the line that says the file took no more. The start-up report's
// lines around them are not read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RouteLine {
    std::uint32_t lineNumber = 0;
    int year = 0, month = 0, day = 0;  // the campaign date of the request
    bool search = false;               // a search (FindFirstFileA); else an open (CreateFileA)
    std::string request;               // as the host spelt it
    enum Outcome { OwnFile, DatedCopy, Failed } outcome = OwnFile;
    std::string copy;                  // DatedCopy: date\DIRECTORY\NAME
    std::uint32_t error = 0;           // Failed: the system's error number
};

struct RouteLog {
    std::vector<RouteLine> lines;
    bool capped = false;  // requests after the file's cap went unlogged
};

// Reads every `route:` line of TEXT. Empty on success; else "line N: why"
// for the first line cut short or malformed, and LOG is left as it was.
std::string readRouteLog(const std::string& text, RouteLog& log);
