/*
 * Turns the text of a log into RouteLine records, or into one message that names the first line it
 * refuses. readRouteLog cuts the text at newlines and passes over lines that do not begin with
 * kHead. readLine takes the date, the verb and the request from a line, and leaves the part after
 * the arrow to readOutcome. Both hand back an empty string on success and the reason on failure,
 * which readRouteLog wraps with the line's number.
 */
#include "dates/route_lines.h"

#include "core/log_text.h"

#include <cstddef>
#include <utility>

namespace {

// These are arrays, not pointers, so sizeof gives their length plus one for the closing zero; the
// code below subtracts that one.
constexpr char kHead[] = "route:";
constexpr char kCapLine[] = "route: requests after 1 MiB are not logged";
constexpr char kArrow[] = " -> ";
constexpr char kOwnFile[] = "its own file";
constexpr char kCopyPrefix[] = "date\\";

bool startsWith(const std::string& text, std::size_t at, const char* prefix) {
    for (std::size_t i = 0; prefix[i] != '\0'; ++i)
        if (at + i >= text.size() || text[at + i] != prefix[i]) return false;
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// COUNT digits of TEXT at AT as a number; false when they are not all there.
bool digitsAt(const std::string& text, std::size_t at, std::size_t count, int& value) {
    // Checked before the loop, so text[i] stays in range. After a false from the loop VALUE holds
    // the digits read so far: "19x8" leaves 19.
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!isDigit(text[i])) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// A whole run of one to ten digits, as the module prints an unsigned number.
bool errorNumber(const std::string& text, std::uint32_t& number) {
    // Ten digits at most keep the 64-bit sum from overflowing, so the range check below sees the
    // true number: 4294967295 passes, 4294967296 does not.
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    number = static_cast<std::uint32_t>(value);
    return true;
}

// What the request got, after the arrow; empty on success, else why not.
std::string readOutcome(const std::string& text, RouteLine& line) {
    if (text == kOwnFile) {
        line.outcome = RouteLine::OwnFile;
        return {};
    }
    if (startsWith(text, 0, kCopyPrefix)) {
        // The search starts at 5, just past the prefix. In date\180601\plane.dat it finds the
        // backslash at 11; one found at 5 means an empty DIRECTORY, and one at the very end an
        // empty NAME.
        const std::size_t name = text.find('\\', sizeof kCopyPrefix - 1);
        if (name == std::string::npos || name == sizeof kCopyPrefix - 1 || name + 1 == text.size())
            return "the copy " + text + " is not date\\DIRECTORY\\NAME";
        line.outcome = RouteLine::DatedCopy;
        line.copy = text;
        return {};
    }
    line.outcome = RouteLine::Failed;
    if (startsWith(text, 0, "error ") && errorNumber(text.substr(6), line.error)) return {};
    // "file not found (2)": a name, then the number in brackets.
    const std::size_t open = text.rfind(" (");
    // For "file not found (2)", 18 characters with open at 14, this takes 18 - 14 - 3 = 1
    // character from 16: "2". The closing bracket is tested first, which keeps that length from
    // going below zero.
    if (open != std::string::npos && open > 0 && text.back() == ')' &&
        errorNumber(text.substr(open + 2, text.size() - open - 3), line.error))
        return {};
    return "\"" + text + "\" is neither \"its own file\", a copy date\\DIRECTORY\\NAME nor an error";
}

// One line that begins "route:", without its line end; empty on success.
std::string readLine(const std::string& text, RouteLine& line) {
    // route: YYYY-MM-DD open|search REQUEST -> OUTCOME
    std::size_t at = sizeof kHead - 1;
    if (!startsWith(text, at, " ")) return "no space after \"route:\"";
    ++at;
    if (!digitsAt(text, at, 4, line.year) || !startsWith(text, at + 4, "-") || !digitsAt(text, at + 5, 2, line.month) ||
        !startsWith(text, at + 7, "-") || !digitsAt(text, at + 8, 2, line.day) || !startsWith(text, at + 10, " "))
        return "no campaign date YYYY-MM-DD after \"route: \"";
    if (line.month < 1 || line.month > 12 || line.day < 1 || line.day > 31)
        return "the campaign date " + text.substr(at, 10) + " is no calendar date";
    at += 11;
    if (startsWith(text, at, "open ")) {
        at += 5;
    } else if (startsWith(text, at, "search ")) {
        line.search = true;
        at += 7;
    } else {
        return "no \"open\" or \"search\" after the date";
    }
    // The last arrow counts, so a request may itself hold " -> ". With no request, as in "open ->
    // error 2", the arrow's leading space is the one after the verb, so arrow is one less than at.
    const std::size_t arrow = text.rfind(kArrow);
    if (arrow == std::string::npos || arrow < at) return "no \" -> \" and what the request got: the line is cut short";
    if (arrow == at) return "no request before \" -> \"";
    line.request = text.substr(at, arrow - at);
    const std::string outcome = text.substr(arrow + sizeof kArrow - 1);
    if (outcome.empty()) return "nothing after \" -> \": the line is cut short";
    return readOutcome(outcome, line);
}

}  // namespace

std::string readRouteLog(const std::string& text, RouteLog& log) {
    RouteLog read;
    std::uint32_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        ++number;
        const std::size_t newline = text.find('\n', start);
        const bool ended = newline != std::string::npos;
        std::string line = text.substr(start, ended ? newline - start : std::string::npos);
        start = ended ? newline + 1 : text.size();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Other lines are dropped before the checks below, so they may hold any bytes or lack a
        // line end.
        if (!startsWith(line, 0, kHead)) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // The module writes a request as UTF-8 of printable characters.
        const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
        for (std::size_t i = 0; i < line.size();) {
            const std::uint32_t sequence = printableSequence(bytes + i, static_cast<std::uint32_t>(line.size() - i));
            if (sequence == 0) return where + "a byte the module never writes in a request line";
            i += sequence;
        }
        // The module writes each line whole, with its line end.
        if (!ended) return where + "cut short (no line end): " + line;
        // This line also begins with kHead, so it must be picked out before readLine, which would
        // refuse it for having no date.
        if (line == kCapLine) {
            read.capped = true;
            continue;
        }
        // A fresh record for each line matters because readLine sets search to true but never back
        // to false.
        RouteLine route;
        route.lineNumber = number;
        const std::string why = readLine(line, route);
        if (!why.empty()) return where + why + ": " + line;
        read.lines.push_back(route);
    }
    // Reached only when no line was refused; the early returns above drop what was gathered in
    // read.
    log = std::move(read);
    return {};
}
