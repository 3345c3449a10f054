// Any bytes through the reader of Tamrix.log's route: lines: it reads only
// what it was given, and each line it takes, written again as the module
// writes it, is a line of the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dates/route_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    RouteLog log;
    if (!readRouteLog(text, log).empty()) {
        if (!log.lines.empty() || log.capped) std::abort();  // a refused log leaves what was there
        return 0;
    }
    for (const RouteLine& line : log.lines) {
        char date[64];
        std::snprintf(date, sizeof date, "route: %04d-%02d-%02d %s ", line.year, line.month, line.day,
                      line.search ? "search" : "open");
        std::string written = date + line.request + " -> ";
        // An error is written in either of two forms: the line up to it must be there.
        if (line.outcome == RouteLine::DatedCopy) written += line.copy;
        else if (line.outcome == RouteLine::OwnFile) written += "its own file";
        if (text.find(written) == std::string::npos) std::abort();
    }
    return 0;
}
