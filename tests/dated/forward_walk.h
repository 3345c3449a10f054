// The dated-file rule written the plain way, as a walk forwards over the
// table: stop at the first directory name greater than the date string; of
// the entries passed, the last whose directory holds a readable copy wins.
// The module finds the same choice backwards from the stop; the tests and
// the fuzz target hold its answers against this one, and make bench times
// the module's routed open against it on disk (the literal walk).
#pragma once

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dated/calendar.h"

// The date string of a calendar date.
inline std::string dateStringOf(std::int32_t month, std::int32_t day, std::int32_t year) {
    char date[120];
    std::snprintf(date, sizeof date, "%02u%02u%02u", static_cast<unsigned>(year) - 1900u,
                  static_cast<unsigned>(month), static_cast<unsigned>(day));
    return date;
}

// The routed path for a request at a date string, "(none)" when nothing is
// routed, with readable(candidate) the test of each directory's copy (the
// module's is the runtime's _access with mode 4). The name limit is the
// module's: a file name of more than 2051 characters is not routed.
template <class Readable>
std::string forwardWalkTesting(const std::string& date, const std::vector<std::string>& table, Readable&& readable,
                               const std::string& request) {
    if (date.size() != 6) return "(none)";
    const std::size_t slash = request.rfind('\\');
    const std::string name = slash == std::string::npos ? request : request.substr(slash + 1);
    if (name.empty() || name.size() > 2051) return "(none)";
    std::string chosen = "(none)";
    for (const std::string& entry : table) {
        if (std::strcmp(entry.c_str() + 5, date.c_str()) > 0) break;
        const std::string candidate = entry + "\\" + name;
        if (readable(candidate)) chosen = candidate;
    }
    return chosen;
}

// The same with the readable copies named.
inline std::string forwardWalkAt(const std::string& date, const std::vector<std::string>& table,
                                 const std::set<std::string>& readable, const std::string& request) {
    return forwardWalkTesting(date, table, [&](const std::string& candidate) { return readable.count(candidate) != 0; },
                              request);
}

// The same at the current campaign date.
inline std::string forwardWalk(const std::vector<std::string>& table, const std::set<std::string>& readable,
                               const std::string& request) {
    std::int32_t month, day, year;
    currentCampaignDate(&month, &day, &year);
    return forwardWalkAt(dateStringOf(month, day, year), table, readable, request);
}
