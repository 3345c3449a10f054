#include "start_logs.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/kept_crash.h"
#include "system/utf8_paths.h"

namespace fs = std::filesystem;

bool readLastStart(const GameFile& log, StartupReport& start, std::string& problem, bool& unreadable) {
    const std::string& path = log.used();
    std::error_code error;
    if (!fs::exists(pathOf(path), error)) return false;
    unreadable = true;
    if (fs::is_directory(pathOf(path), error))
        return problem = "it is a folder, not a file: the module cannot write its report there; move that folder away",
               false;
    std::ifstream in(pathOf(path), std::ios::binary);
    std::string bytes(kTamrixLogLimit + 1, '\0');
    if (!in) return problem = "it cannot be opened", false;
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) return problem = "it cannot be read", false;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    unreadable = false;
    if (!readStartupReport(bytes, start, problem)) return false;
    return true;
}

bool lastStartLog(const std::string& folder, GameFile& log, StartupReport& start, std::string& problem,
                  bool& unreadable) {
    log = findGameFile(folder, kLogNames[0]);
    bool started = readLastStart(log, start, problem, unreadable);
    for (std::size_t i = 1; i < kLogNameCount; ++i) {
        const GameFile other = findGameFile(folder, kLogNames[i]);
        StartupReport report;
        std::string otherProblem;
        bool otherUnreadable = false;
        if (!readLastStart(other, report, otherProblem, otherUnreadable)) continue;
        // Within the same second the later name is the later start: a start
        // writes Tamrix2.log ... only where the names before it were taken.
        if (started && report.date + report.time < start.date + start.time) continue;
        log = other;
        start = report;
        started = true;
    }
    return started;
}
