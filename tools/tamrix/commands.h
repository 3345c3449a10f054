// The tool's commands; each returns the process's exit status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Exit status of check: 0 clean, 1 warnings (also no Tamrix.ini here when
// none is named), 2 the file cannot be read.
int runCheck(const std::string& settingsPath, bool pathGiven = true);

struct FlyOptions {
    std::string ini = "Tamrix.ini";
    bool iniGiven = false;  // else a missing Tamrix.ini flies the defaults
    std::string vsIni;    // empty: one settings file
    std::string profile;  // empty: the built-in sortie
    std::string csv, svg; // empty: not written
    bool seedGiven = false;
    std::uint32_t seed = 0;
    bool showProfile = false;
    bool runsGiven = false;
    std::int64_t runs = 0;  // sorties to fly with successive seeds, summarising the wear
};
int runFly(const FlyOptions& options);

struct DatesOptions {
    std::string folder = ".";  // the host's folder, holding "date" (or the "date" folder itself)
    std::string date;          // YYYY-MM-DD; empty: the module's default campaign day
    std::vector<std::string> files;
    bool listingOnly = false;  // the date directories alone, without which copy the host gets
    // --timeline: which copy of each dated name the host gets on every day
    // from FROM to TO (YYYY-MM-DD; empty: the span the date directories
    // cover), with the copies flagged, an SVG chart of it, and the requests
    // of a Tamrix.log (LOG; empty: FOLDER's, when there is one).
    bool timeline = false;
    std::string from, to, svg, log;
    std::string csv;   // every range and finding as CSV to this file; empty: none
    bool all = false;  // every finding listed, no list cut short
};
int runDates(const DatesOptions& options);
