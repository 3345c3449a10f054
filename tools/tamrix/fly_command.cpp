// tamrix fly: a profile flown through the module, as a table, CSV and SVG.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "check.h"
#include "commands.h"
#include "flight.h"
#include "plot.h"

namespace {

// Reports failure where the file cannot be opened, and then leaves text as it was. Binary mode
// keeps the bytes unchanged, line ends included.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Buffered text may reach the disk only at the flush, so the stream is tested after it; a full
    // disk then counts as a failed write.
    return static_cast<bool>(out.flush());
}

// Prints a thinned table of the first flight, with three columns of the second beside it where
// there is one. The second is read at the first one's sample index, so it must have at least as
// many samples.
void printTable(const std::vector<Flight>& flights) {
    const bool two = flights.size() > 1;
    std::printf("%7s %8s %6s %5s %6s %6s", "time s", "alt ft", "thr %", "air", "f.mix", "f.diff");
    std::printf(" %7s %7s", "out %", "dmg %");
    if (two) std::printf(" | %7s %7s %6s", "out2 %", "dmg2 %", "f.mix2");
    std::printf(" %6s %6s\n", "T degC", "P mmHg");
    const Flight& a = flights.front();
    for (std::size_t i = 0; i < a.samples.size(); ++i) {
        const Sample& s = a.samples[i];
        const bool last = i + 1 == a.samples.size();
        // The time is cut to whole seconds: rows at 0, 30 and 60 s are printed, one at 45 s is
        // not, and the last sample is printed whatever its time, so the end state shows.
        if (static_cast<long>(s.time) % 30 != 0 && !last) continue;
        std::printf("%7.0f %8.0f %6.1f %5.2f %6.2f %6.2f %7.2f %7.2f", s.time, static_cast<double>(s.altitude),
                    static_cast<double>(s.throttle), static_cast<double>(s.airLever),
                    static_cast<double>(s.fuelMixture), s.mixtureError, static_cast<double>(s.engineOutput),
                    static_cast<double>(s.damage));
        if (two) {
            const Sample& b = flights[1].samples[i];
            std::printf(" | %7.2f %7.2f %6.2f", static_cast<double>(b.engineOutput), static_cast<double>(b.damage),
                        static_cast<double>(b.fuelMixture));
        }
        std::printf(" %6.1f %6.1f%s\n", s.temperature, s.pressure, s.maxPower ? "  MAX POWER" : "");
    }
}

// A CSV field, quoted where it needs to be.
std::string csvField(const std::string& text) {
    // Quotes inside are doubled: a,"b" becomes "a,""b""".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// One row per sample, the flights one after the other under a single header; the settings column
// tells them apart.
std::string csvOf(const std::vector<Flight>& flights) {
    std::string csv =
        "settings,time_s,altitude_ft,throttle_pct,air_lever,fuel_mixture,mixture_error,engine_output_pct,"
        "engine_damage_pct,temperature_c,pressure_mmhg,max_power,drift_x_ft,drift_y_ft\n";
    // Holds the numeric fields alone. The settings path can be of any length, so it is appended
    // outside this buffer, and the format starts with the comma that follows it.
    char line[512];
    for (const Flight& f : flights) {
        for (const Sample& s : f.samples) {
            std::snprintf(line, sizeof line, ",%.0f,%.1f,%.2f,%.3f,%.3f,%.4f,%.3f,%.3f,%.2f,%.2f,%d,%.1f,%.1f\n",
                          s.time, static_cast<double>(s.altitude), static_cast<double>(s.throttle),
                          static_cast<double>(s.airLever), static_cast<double>(s.fuelMixture), s.mixtureError,
                          static_cast<double>(s.engineOutput), static_cast<double>(s.damage), s.temperature,
                          s.pressure, s.maxPower ? 1 : 0, static_cast<double>(s.driftX),
                          static_cast<double>(s.driftY));
            csv += csvField(f.settings);
            csv += line;
        }
    }
    return csv;
}

// The module writes the degree sign as the single byte 176 (Windows-1252);
// a terminal here expects UTF-8. tamrix.exe prints the module's bytes as they
// are. (How the native line rounds exact ties is told in fly's help.)
std::string infoLineForTerminal(const std::string& line) {
#if defined(_WIN32)
    return line;
#else
    std::string out;
    for (const char c : line) {
        // Where char is signed, byte 176 reads as -80 and would not match without the cast.
        if (static_cast<unsigned char>(c) == 176) {
            out += "\u00B0";
        } else {
            out += c;
        }
    }
    return out;
#endif
}

}  // namespace

// Checks the profile and the settings files before anything is flown, so bad input ends with
// status 2 and no table. The output files come last: when one cannot be written the status is 2 as
// well, but the table has already been printed.
int runFly(const FlyOptions& options) {
    if (options.showProfile) {
        std::fputs(builtInSortieCsv(), stdout);
        return 0;
    }
    // The built-in sortie stays in place unless a profile was named; readText then replaces it.
    std::string csvText = builtInSortieCsv();
    if (!options.profile.empty() && !readText(options.profile, csvText)) {
        std::fprintf(stderr, "tamrix fly: cannot read the profile %s\n", options.profile.c_str());
        return 2;
    }
    Profile profile;
    std::string error;
    if (!parseProfile(csvText, profile, error)) {
        std::fprintf(stderr, "tamrix fly: %s: %s\n", options.profile.empty() ? "built-in sortie" : options.profile.c_str(),
                     error.c_str());
        return 2;
    }
    // Without a Tamrix.ini the module runs on its defaults; a file named on the command line must be there.
    const bool defaultsOnly = !options.iniGiven && settingsFileMissing(options.ini);
    // The files that must pass the checks below. On defaults the missing options.ini is left out,
    // though its path still goes to fly and into the printed lines.
    std::vector<std::string> settingsFiles;
    if (!defaultsOnly) settingsFiles.push_back(options.ini);
    if (!options.vsIni.empty()) settingsFiles.push_back(options.vsIni);
    for (const std::string& ini : settingsFiles) {
        if (const std::string problem = settingsFileProblem(ini); !problem.empty()) {
            std::fprintf(stderr, "tamrix fly: %s%s\n", problem.c_str(),
                         settingsFileMissing(ini) ? " (tamrix check tells what a missing file means)" : "");
            return 2;
        }
    }
    // The seed is printed with the run, so one taken from the clock can be given again to repeat
    // the same call.
    const std::uint32_t seed = options.seedGiven ? options.seed : static_cast<std::uint32_t>(std::time(nullptr));

    std::vector<Flight> flights;
    // Both flights get the same profile and seed, so the settings file is the one argument in
    // which they differ.
    flights.push_back(fly(profile, options.ini, seed));
    if (!options.vsIni.empty()) flights.push_back(fly(profile, options.vsIni, seed));

    if (defaultsOnly) std::printf("No %s here: flying the module's defaults, as the module runs without one\n", options.ini.c_str());
    for (const std::string& ini : settingsFiles) {
        for (const std::string& warning : settingsWarnings(ini)) std::printf("warning: %s: %s\n", ini.c_str(), warning.c_str());
    }
    std::printf("Flying %s with %s%s%s, seed %u\n", options.profile.empty() ? "the built-in sortie" : options.profile.c_str(),
                options.ini.c_str(), options.vsIni.empty() ? "" : " against ", options.vsIni.c_str(), seed);
    printTable(flights);
    // Needs at least one sample in each flight: the summary reads the last one, where damage and
    // drift stand at their final values.
    for (const Flight& f : flights) {
        const Sample& end = f.samples.back();
        std::printf("%s: engine type %u, damage %.2f%% after %.0f s, wind drift %.0f ft in x, %.0f ft in y\n",
                    f.settings.c_str(), f.engineType, static_cast<double>(end.damage), end.time,
                    static_cast<double>(end.driftX), static_cast<double>(end.driftY));
        if (!end.infoLine.empty()) std::printf("  info line: %s\n", infoLineForTerminal(end.infoLine).c_str());
    }

    // The CSV goes first; if it fails, the SVG is not attempted.
    if (!options.csv.empty() && !writeText(options.csv, csvOf(flights))) {
        std::fprintf(stderr, "tamrix fly: cannot write %s\n", options.csv.c_str());
        return 2;
    }
    if (!options.svg.empty() && !writeText(options.svg, plotSvg(flights))) {
        std::fprintf(stderr, "tamrix fly: cannot write %s\n", options.svg.c_str());
        return 2;
    }
    return 0;
}
