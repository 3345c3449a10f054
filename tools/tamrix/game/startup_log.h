// The module's start-up report, Tamrix.log, as tamrix status reads it. The
// module writes it at the end of start-up in the game's working folder: a
// first line "Tamrix VERSION YYYY-MM-DD HH:MM:SS EXECUTABLE pid N ...", then
// one fact a line as "word: text". Lines the reader does not know are
// skipped, and so is text after what it needs of a line it knows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The most of the file read: the report itself is at most 16 KiB; request
// lines (with [System] Log = 2) follow it and are not read.
constexpr std::size_t kStartupReportLimit = 16 * 1024;
// The most of one line that is kept (for a line of a damaged file).
constexpr std::size_t kStartupLineLimit = 512;

struct StartupReport {
    std::string version;     // "1.163"
    std::string date, time;  // "2026-12-24", "16:30:05" (the game's local time)
    std::string executable;  // the game's full path as the module saw it
    std::string pid;

    enum class Host { Unsaid, Fits, DoesNotFit } host = Host::Unsaid;
    std::string hostReason;  // when it does not fit

    bool settingsRead = false;  // a "settings:" line names the file read
    bool settingsNone = false;  // "settings: none at PATH; ..."
    std::string settingsPath;

    std::vector<std::string> patched;     // "GROUP ADDRESS-RANGE", in start-up order
    std::vector<std::string> notPatched;  // "GROUP (SETTING)"
    std::vector<std::string> failed;      // "GROUP: what failed"
    std::vector<std::string> replaced;    // settings lines holding "taken as"
    std::vector<std::string> otherPlugins;  // slot lines whose holder is another module's code
    std::vector<std::string> dates;       // the "dates:" lines, as they stand
};

// Reads a report from the bytes of Tamrix.log (at most kStartupReportLimit
// of them are looked at; CR LF or LF line ends; UTF-8, each byte that
// begins no printable character kept as '?'). False, with the reason, when the first line is not
// the module's.
bool readStartupReport(const std::string& bytes, StartupReport& report, std::string& error);

// The executable's file name from its full path as the module wrote it
// ("C:\Games\GAME.exe" gives "GAME.exe").
std::string startupExecutableName(const StartupReport& report);
