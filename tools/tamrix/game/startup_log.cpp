#include "game/startup_log.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/log_text.h"

namespace {

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool digitsAt(const std::string& text, std::size_t at, std::size_t count) {
    if (at + count > text.size()) return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// The lines of the part looked at: CR LF or LF ends, a line cut off by the
// limit dropped, each line at most kStartupLineLimit, read as UTF-8: every
// byte that begins no printable character (a control character, a byte of
// no valid sequence) a '?'.
std::vector<std::string> reportLines(const std::string& bytes, std::size_t limit) {
    const bool cut = bytes.size() > limit;
    const std::size_t length = cut ? limit : bytes.size();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < length) {
        // A run of zero bytes ends a line as LF does: a write that failed or
        // fell short leaves zeros where its bytes were to be.
        std::size_t end = bytes.find_first_of(std::string("\n\0", 2), start);
        if (end == std::string::npos || end >= length) {
            if (cut) break;
            end = length;
        }
        std::size_t next = end + 1;
        if (end < length && bytes[end] == '\0')
            while (next < length && bytes[next] == '\0') ++next;
        std::size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r') --stop;
        const std::string raw = bytes.substr(start, std::min(stop - start, kStartupLineLimit));
        std::string line;
        for (std::size_t at = 0; at < raw.size();) {
            const auto* here = reinterpret_cast<const unsigned char*>(raw.data()) + at;
            const std::size_t sequence = printableSequence(here, static_cast<std::uint32_t>(raw.size() - at));
            line += sequence == 0 ? std::string("?") : raw.substr(at, sequence);
            at += sequence == 0 ? 1 : sequence;
        }
        lines.push_back(std::move(line));
        start = next;
    }
    return lines;
}

// "Tamrix VERSION YYYY-MM-DD HH:MM:SS EXECUTABLE pid N ..."; the path may
// hold spaces, so it is what stands between the time and the last " pid N".
bool readFirstLine(const std::string& line, StartupReport& report) {
    if (!startsWith(line, "Tamrix ")) return false;
    const std::size_t versionEnd = line.find(' ', 7);
    if (versionEnd == std::string::npos || versionEnd == 7) return false;
    for (std::size_t i = 7; i < versionEnd; ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i])) && line[i] != '.') return false;
    const std::size_t date = versionEnd + 1, time = date + 11, path = time + 9;
    if (!digitsAt(line, date, 4) || line[date + 4] != '-' || !digitsAt(line, date + 5, 2) || line[date + 7] != '-' ||
        !digitsAt(line, date + 8, 2) || line[date + 10] != ' ' || !digitsAt(line, time, 2) || line[time + 2] != ':' ||
        !digitsAt(line, time + 3, 2) || line[time + 5] != ':' || !digitsAt(line, time + 6, 2) ||
        path > line.size() || line[time + 8] != ' ')
        return false;
    for (std::size_t at = line.rfind(" pid "); at != std::string::npos && at >= path;
         at = at == 0 ? std::string::npos : line.rfind(" pid ", at - 1)) {
        std::size_t end = at + 5;
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
        if (end == at + 5 || (end < line.size() && line[end] != ' ') || at == path) continue;
        report.version = line.substr(7, versionEnd - 7);
        report.date = line.substr(date, 10);
        report.time = line.substr(time, 8);
        report.executable = line.substr(path, at - path);
        report.pid = line.substr(at + 5, end - at - 5);
        return true;
    }
    return false;
}

// Whether a slot's former holder is another module's code: the kernel's own
// function ("KERNEL32.dll!...") and an empty slot ("nothing") are not.
bool heldByOtherModule(const std::string& text) {
    const std::size_t held = text.find(" held ");
    if (held == std::string::npos) return false;
    const std::string holder = text.substr(held + 6, text.find(';', held) - held - 6);
    if (holder == "nothing" || holder.empty()) return false;
    std::string module = holder.substr(0, holder.find('!'));
    for (char& c : module) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return !(holder.find('!') != std::string::npos && module == "kernel32.dll");
}

void readLine(const std::string& line, StartupReport& report) {
    const auto rest = [&](const char* prefix) { return line.substr(std::char_traits<char>::length(prefix)); };
    if (startsWith(line, "host: ") && report.host == StartupReport::Host::Unsaid) {
        if (startsWith(line, "host: does not fit")) {
            report.host = StartupReport::Host::DoesNotFit;
            std::string reason = rest("host: does not fit");
            if (startsWith(reason, ": ")) reason.erase(0, 2);
            report.hostReason = reason.substr(0, reason.rfind("; nothing patched"));
        } else if (startsWith(line, "host: fits")) {
            report.host = StartupReport::Host::Fits;
        } else if (startsWith(line, "host: this processor has no SSE2")) {
            report.host = StartupReport::Host::NoSse2;
        }
    } else if (startsWith(line, "settings: ") && !report.settingsRead && !report.settingsNone) {
        if (startsWith(line, "settings: none at ")) {
            report.settingsNone = true;
            const std::string path = rest("settings: none at ");
            report.settingsPath = path.substr(0, path.rfind("; "));
        } else {
            report.settingsRead = true;
            report.settingsPath = rest("settings: ");
        }
    } else if (startsWith(line, "setting: ")) {
        if (line.find("taken as") != std::string::npos) report.replaced.push_back(rest("setting: "));
    } else if (startsWith(line, "patched: ")) {
        report.patched.push_back(rest("patched: "));
    } else if (startsWith(line, "not patched: ")) {
        report.notPatched.push_back(rest("not patched: "));
    } else if (startsWith(line, "failed: ")) {
        report.failed.push_back(rest("failed: "));
    } else if (startsWith(line, "slot: ")) {
        if (heldByOtherModule(rest("slot: "))) report.otherPlugins.push_back(rest("slot: "));
    } else if (startsWith(line, "dates: ")) {
        report.dates.push_back(rest("dates: "));
    } else if (startsWith(line, "earlier crash: ")) {
        const std::string kept = rest("earlier crash: ");
        const std::size_t comma = kept.find(", ");
        const std::size_t ago = kept.rfind(" ago");
        if (comma != std::string::npos && ago != std::string::npos && ago > comma)
            report.earlierCrashes.push_back({kept.substr(0, comma), kept.substr(comma + 2, ago - comma - 2)});
    } else if (startsWith(line, "kept: ") || startsWith(line, "log: ")) {
        report.logNotes.push_back(line);
    }
}

// "crash: YYYY-MM-DD HH:MM:SS WHAT" begins a block; "crash: at", "crash:
// last hook on this thread:" and its last line are read, and later the line
// of its outcome, found by its fault and thread; a block begun anew before
// its last line stays without one, as does the last one cut short. An
// earlier release's block ends with its outcome.
// A line that counts a fault's repeats says no outcome; one that says a
// filter over the module's had the fault leaves it open, as a block seen.
void readOutcome(const std::string& said, StartupReport::Crash& crash) {
    using Outcome = StartupReport::Crash::Outcome;
    if (startsWith(said, "the same fault ")) crash.repeats = said;
    else if (startsWith(said, "a filter put in place over")) crash.outcome = Outcome::Seen;
    else if (startsWith(said, "the process is ending")) crash.outcome = Outcome::ProcessEnded;
    else if (startsWith(said, "the game went on") || startsWith(said, "the thread caught its fault"))
        crash.outcome = Outcome::GameWentOn;
    else if (startsWith(said, "the game's own crash handler")) crash.outcome = Outcome::GamesHandler;
    else crash.outcome = Outcome::Unknown;
    const std::size_t repeats = said.find("; the same fault ");
    if (repeats != std::string::npos) crash.repeats = said.substr(repeats + 2);
}

void readCrashLines(const std::vector<std::string>& lines, StartupReport& report) {
    using Crash = StartupReport::Crash;
    constexpr const char* kFollows = "; what came of it follows in a line of its own";
    Crash* open = nullptr;
    for (const std::string& line : lines) {
        if (!startsWith(line, "crash: ")) continue;
        const std::string text = line.substr(7);
        if (digitsAt(text, 0, 4) && text.size() > 20 && text[4] == '-' && digitsAt(text, 5, 2) && text[7] == '-' &&
            digitsAt(text, 8, 2) && text[10] == ' ' && digitsAt(text, 11, 2) && text[13] == ':' &&
            digitsAt(text, 14, 2) && text[16] == ':' && digitsAt(text, 17, 2) && text[19] == ' ') {
            report.crashes.push_back(Crash{text.substr(0, 10), text.substr(11, 8), text.substr(20), "", "", Crash::Outcome::Unsaid, "", ""});
            open = &report.crashes.back();
            continue;
        }
        const std::size_t colon = text.find(": ");
        if (startsWith(text, "fault ") && colon != std::string::npos && text.find(" of thread ") < colon) {
            const std::string tie = text.substr(0, colon), said = text.substr(colon + 2);
            const bool last = said.size() >= std::strlen(kFollows) &&
                              said.compare(said.size() - std::strlen(kFollows), std::string::npos, kFollows) == 0;
            if (last && open != nullptr) {
                open->tie = tie;
                open->outcome = startsWith(said, "not caught") ? Crash::Outcome::NotCaught : Crash::Outcome::Seen;
                open = nullptr;
            } else if (!last) {
                for (auto crash = report.crashes.rbegin(); crash != report.crashes.rend(); ++crash)
                    if (crash->tie == tie) {
                        readOutcome(said, *crash);
                        break;
                    }
            }
            continue;
        }
        if (open == nullptr) continue;
        if (startsWith(text, "at ") && open->where.empty()) {
            open->where = text.substr(3);
        } else if (startsWith(text, "last hook on this thread: ")) {
            const std::string hook = text.substr(26);
            open->hook = hook.substr(0, hook.find(", host clock"));
        } else if (startsWith(text, "the same fault ")) {
            open->repeats = text.substr(0, text.find(" (this block"));
        } else if (startsWith(text, "the process is ending") || startsWith(text, "the game went on") ||
                   startsWith(text, "the game's own crash handler")) {
            readOutcome(text, *open);
            open = nullptr;
        }
    }
}

bool timedAt(const std::string& text) {
    return digitsAt(text, 0, 4) && text.size() > 20 && text[4] == '-' && digitsAt(text, 5, 2) && text[7] == '-' &&
           digitsAt(text, 8, 2) && text[10] == ' ' && digitsAt(text, 11, 2) && text[13] == ':' &&
           digitsAt(text, 14, 2) && text[16] == ':' && digitsAt(text, 17, 2) && text[19] == ' ';
}

// The "reload:" lines after the report, and the "setting:" lines that follow each.
void readReloadLines(const std::vector<std::string>& lines, StartupReport& report) {
    using Reload = StartupReport::Reload;
    bool inReload = false, afterReport = false;
    for (const std::string& line : lines) {
        const bool reload = startsWith(line, "reload: ");
        afterReport = afterReport || reload;
        if (!afterReport) continue;
        if (reload && timedAt(line.substr(8))) {
            const std::string text = line.substr(8);
            report.lastReload = Reload{text.substr(0, 10), text.substr(11, 8), text.substr(20), {}, {}};
            inReload = startsWith(report.lastReload.what, "Tamrix.ini read again");
            report.reloads += inReload;
        } else if (inReload && reload) {
            report.lastReload.notes.push_back(line.substr(8));
        } else if (inReload && startsWith(line, "setting: ")) {
            report.lastReload.changes.push_back(line.substr(9));
        } else {
            inReload = false;
        }
    }
}

}  // namespace

bool readStartupReport(const std::string& bytes, StartupReport& report, std::string& error) {
    report = StartupReport{};
    const std::vector<std::string> lines = reportLines(bytes, kStartupReportLimit);
    if (lines.empty()) return error = "it is empty", false;
    if (!readFirstLine(lines.front(), report))
        return error = "its first line is not the module's (\"Tamrix VERSION DATE TIME EXECUTABLE pid N\")", false;
    std::size_t length = lines.front().size() + 2;
    bool modules = false;
    for (std::size_t i = 1; i < lines.size() && !startsWith(lines[i], "route: ") && !startsWith(lines[i], "crash:") &&
                            !startsWith(lines[i], "reload: ");
         ++i) {
        readLine(lines[i], report);
        modules = modules || startsWith(lines[i], "module: ");
        const std::size_t colon = lines[i].find(':');
        if (colon != std::string::npos) report.lastWord = lines[i].substr(0, colon);
        length += lines[i].size() + 2;
    }
    // A full report stops at the last whole line that fit: within a line of
    // the limit.
    report.whole = modules || length + kStartupLineLimit * 2 > kStartupReportLimit;
    const std::vector<std::string> all = bytes.size() > kStartupReportLimit ? reportLines(bytes, kTamrixLogLimit) : lines;
    readCrashLines(all, report);
    readReloadLines(all, report);
    return true;
}

std::string startupExecutableName(const StartupReport& report) {
    const std::size_t slash = report.executable.find_last_of("\\/");
    return slash == std::string::npos ? report.executable : report.executable.substr(slash + 1);
}
