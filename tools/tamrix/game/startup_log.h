// The module's start-up report, Tamrix.log, as tamrix status reads it. The
// module writes it at the end of start-up in the game's working folder: a
// first line "Tamrix VERSION YYYY-MM-DD HH:MM:SS EXECUTABLE pid N ...", then
// one fact a line as "word: text". Lines the reader does not know are
// skipped, and so is text after what it needs of a line it knows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The report itself is at most 16 KiB; request lines (with [System] Log =
// 2) follow it up to 1 MiB and are not read; then come at most 8 crash
// blocks of at most 4 KiB each and 64 lines of their outcomes of at most 256
// bytes. The most of the file read is all of that.
constexpr std::size_t kStartupReportLimit = 16 * 1024;
constexpr std::size_t kTamrixLogLimit = 1024 * 1024 + 8 * 4096 + 64 * 256;
// The most of one line that is kept (for a line of a damaged file).
constexpr std::size_t kStartupLineLimit = 512;

struct StartupReport {
    std::string version;     // "1.163"
    std::string date, time;  // "2026-12-24", "16:30:05" (the game's local time)
    std::string executable;  // the game's full path as the module saw it
    std::string pid;

    // NoSse2: "host: this processor has no SSE2, ...": start-up did not run.
    enum class Host { Unsaid, Fits, DoesNotFit, NoSse2 } host = Host::Unsaid;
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
    // "earlier crash: TamrixCrash.log, 2 starts ago": the log of a start that
    // wrote crash blocks, kept by a later start (TamrixCrash.log,
    // TamrixCaught.log), or left where it was (Tamrix.log, where a viewer held
    // it); one line a file.
    struct EarlierCrash {
        std::string file;    // "TamrixCrash.log"
        std::string starts;  // "2 starts"
    };
    std::vector<EarlierCrash> earlierCrashes;
    // What the start did not do as usual with the earlier logs and its own:
    // the "kept: ..." and "log: ..." lines, as they stand.
    std::vector<std::string> logNotes;

    // Every whole report ends with its "module:" lines (the executable is
    // one), unless it filled all the room the report has; one without them
    // was cut short (start-up stopped, or the file was cut).
    bool whole = false;
    std::string lastWord;  // the word before the colon of the report's last line ("settings")

    // A crash block: lines starting "crash:", from the one with its time to
    // the one "crash: fault N of thread T: ...; what came of it follows in a
    // line of its own", written as the fault happened; the line of what came
    // of it, "crash: fault N of thread T: ...", follows later, or never when
    // the process ended first. (Releases before 1.163.1.0 ended a block with
    // its outcome, and wrote it only once that was known.)
    struct Crash {
        std::string date, time;  // the game's local time
        std::string what;        // "access violation (0xC0000005) reading 0x10, thread 12, fault 1"
        std::string where;       // after "crash: at "
        std::string hook;        // "the motion hook (updateLinearMotion)", or "none"
        enum class Outcome {
            Unsaid,        // the block is cut short
            Seen,          // written as it happened; nothing after it (killed, or the game's own handler)
            NotCaught,     // no handler of the game's took it; nothing after it (the process ended)
            ProcessEnded,
            GameWentOn,    // caught, or resumed by the game's filter
            Unknown,       // the process ended (or the module was unloaded) before it was known
            GamesHandler,  // an earlier release's: left to the game's own handler
        } outcome = Outcome::Unsaid;
        std::string tie;      // "fault N of thread T"
        std::string repeats;  // "the same fault N times, first at ..., last at ..."
    };
    std::vector<Crash> crashes;  // in the file's order

    // Tamrix.ini read again while the game ran ([System] Reload=1): the
    // lines "reload: DATE TIME Tamrix.ini read again: ...", each followed by
    // its "setting:" lines of the values that changed and its untimed
    // "reload:" lines (a setting that needs a restart, an engine type that
    // waits for the next aircraft); other timed "reload:" lines say the file
    // was gone, held open or unreadable.
    struct Reload {
        std::string date, time;
        std::string what;                  // "Tamrix.ini read again: 2 settings changed"
        std::vector<std::string> changes;  // after "setting: "
        std::vector<std::string> notes;    // after "reload: "
    };
    std::size_t reloads = 0;  // how many times it was read again
    Reload lastReload;        // the last of them, or the last other timed line after it
};

// Reads a report from the bytes of Tamrix.log (at most kStartupReportLimit
// of them are looked at for the report, kTamrixLogLimit for crash blocks;
// CR LF or LF line ends, or a run of zero bytes; UTF-8, each byte that begins no printable
// character kept as '?'; the request lines and crash blocks that follow a
// report are not part of it). False, with the reason, when the first line
// is not the module's.
bool readStartupReport(const std::string& bytes, StartupReport& report, std::string& error);

// The executable's file name from its full path as the module wrote it
// ("C:\Games\GAME.exe" gives "GAME.exe").
std::string startupExecutableName(const StartupReport& report);
