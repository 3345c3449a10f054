// tamrix fly: a profile flown through the module, as a table, CSV and SVG.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <initializer_list>
#include <sstream>

#include "settings_warnings.h"
#include "commands.h"
#include "fly/flight.h"
#include "module_text.h"
#include "system/output_file.h"
#include "fly/plot.h"
#include "fly/wear_runs.h"
#include "system/utf8_paths.h"
#include "system/windows_names.h"

namespace {

// Binary mode keeps the bytes as they are on every platform; parseProfile trims the carriage
// return that a CRLF line then still carries. When the file cannot be opened, text stays
// untouched. An empty file counts as read and gives an empty text, which parseProfile then refuses
// because it has no rows.
bool readText(const std::string& path, std::string& text) {
    std::ifstream in(pathOf(path), std::ios::binary);
    if (!in) return false;
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

// The figures that differ between settings files, as one group of columns;
// "2" marks the second file's.
void printFigureHeads(const char* mark) {
    // Each head is right-aligned after one space, in the same order and widths (6, 5, 6, 7, ...)
    // as the numbers of printFigures, so a column changed here must change there too. The widths
    // leave room for the mark: "thr2 %" fills its 6 characters and "f.diff2" its 7.
    const auto head = [&](const char* name, const char* unit, int width) {
        std::string text = std::string(name) + mark + (unit[0] ? " " : "") + unit;
        std::printf(" %*s", width, text.c_str());
    };
    head("thr", "%", 6);
    head("air", "", 5);
    head("f.mix", "", 6);
    head("f.diff", "", 7);
    head("out", "%", 7);
    head("dmg", "%", 7);
    head("T", "degC", 7);
    head("P", "mmHg", 7);
}

// One sample's figures under the heads of printFigureHeads. No line end is written, because
// printTable still adds the second file's figures and the max power note.
void printFigures(const Sample& s) {
    std::printf(" %6.1f %5.2f %6.2f %7.2f %7.2f %7.2f %7.1f %7.1f", static_cast<double>(s.throttle),
                static_cast<double>(s.airLever), static_cast<double>(s.fuelMixture), s.mixtureError,
                static_cast<double>(s.engineOutput), static_cast<double>(s.damage), s.temperature, s.pressure);
}

// b is null when only one settings file is flown, and the note then needs no number. With two
// files, max power on in the first alone gives "(1)", in the second alone "(2)".
const char* maxPowerNote(const Sample& a, const Sample* b) {
    if (b == nullptr) return a.maxPower ? "  MAX POWER" : "";
    if (a.maxPower && b->maxPower) return "  MAX POWER (both)";
    if (a.maxPower) return "  MAX POWER (1)";
    return b->maxPower ? "  MAX POWER (2)" : "";
}

// Every 30 s and at the end; a second file's figures after the bar.
void printTable(const std::vector<Flight>& flights) {
    // The table has room for two flights, the first setting the rows. The second is read at the
    // same sample index, which relies on both having flown the same profile: the number of samples
    // depends on the profile alone, not on the settings.
    const bool two = flights.size() > 1;
    std::printf("%7s %8s", "time s", "alt ft");
    printFigureHeads("");
    if (two) {
        std::printf(" |");
        printFigureHeads("2");
    }
    std::printf("\n");
    const Flight& a = flights.front();
    for (std::size_t i = 0; i < a.samples.size(); ++i) {
        const Sample& s = a.samples[i];
        const bool last = i + 1 == a.samples.size();
        // Samples are taken on whole seconds, so the cast loses nothing. A profile of 45 s prints
        // the rows 0, 30 and 45, the last one because of the second condition; at 660 s the end is
        // a multiple of 30 and is still printed just once.
        if (static_cast<long>(s.time) % 30 != 0 && !last) continue;
        std::printf("%7.0f %8.0f", s.time, static_cast<double>(s.altitude));
        printFigures(s);
        const Sample* b = two ? &flights[1].samples[i] : nullptr;
        if (b != nullptr) {
            std::printf(" |");
            printFigures(*b);
        }
        std::printf("%s\n", maxPowerNote(s, b));
    }
}

void printWarnings(const Profile& profile) {
    for (const std::string& warning : profile.warnings) std::printf("warning: %s\n", warning.c_str());
}

// The module's air has no pressure above some height (lower with a low
// sea-level pressure) and no absolute temperature below some sea-level
// temperature; what it computes there is no engine in air.
void warnAboutAir(const Flight& flight) {
    // One warning a flight, at the first sample without air, since a long stretch up there would
    // repeat it every second. The test is written for the good case, so that a figure that is not
    // a number also fails it and warns.
    for (const Sample& s : flight.samples) {
        if (s.pressure > 0 && s.temperature > -273.15) continue;
        std::printf("warning: %s: at %.0f ft (%.0f s) the module's outside air is %.1f degC, %.1f mmHg, no air "
                    "at all: the engine figures there mean nothing\n",
                    flight.settings.c_str(), static_cast<double>(s.altitude), s.time, s.temperature, s.pressure);
        return;
    }
}

// Where the wind has moved the aircraft, as the angle the drift went toward:
// degrees from the host's y axis toward its x axis, as the Angle setting.
void printDrift(const Sample& end) {
    // atan2 takes x first here, which measures the angle from the y axis toward the x axis: a
    // drift of 10 ft in x alone is 90 degrees, and -10 ft in x alone comes out as -90 and is shown
    // as 270. With no drift at all there is no direction, so the angle is left out.
    const double x = end.driftX, y = end.driftY;
    std::printf("wind drift %.0f ft in x, %.0f ft in y", x, y);
    if (x != 0 || y != 0) {
        double toward = std::round(std::atan2(x, y) * 180.0 / 3.14159265358979323846);
        if (toward < 0) toward += 360;
        std::printf(", toward %.0f degrees", toward == 360 ? 0.0 : toward);
    }
}

// Each damage event with its time and the damage after it, the first few
// of a long list.
void printDamageEvents(const std::vector<DamageEvent>& events) {
    constexpr std::size_t kListed = 10;
    for (std::size_t i = 0; i < events.size() && i < kListed; ++i)
        std::printf("  damage event at %.1f s: engine damage %.2f%%\n", events[i].time,
                    static_cast<double>(events[i].damage));
    // With 12 events, ten are listed and this line counts the other 2. The sizes are unsigned, so
    // the subtraction must stay behind this test.
    if (events.size() > kListed)
        std::printf("  and %zu damage events more (the CSV has the damage every second)\n", events.size() - kListed);
}

// A CSV field, quoted where it needs to be.
std::string csvField(const std::string& text) {
    // Settings paths may hold commas or quotes. Text without special characters passes unchanged;
    // otherwise the field is put in quotes and each quote inside is doubled, so that a"b,c becomes
    // "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// The flights follow one another under a single header, told apart by the settings column. Every
// %-field in the row format has to match the header's order.
std::string csvOf(const std::vector<Flight>& flights) {
    std::string csv =
        "settings,time_s,altitude_ft,throttle_pct,air_lever,fuel_mixture,mixture_error,engine_output_pct,"
        "engine_damage_pct,temperature_c,pressure_mmhg,max_power,drift_x_ft,drift_y_ft\n";
    char line[512];
    for (const Flight& f : flights) {
        for (const Sample& s : f.samples) {
            // The row starts with a comma because the settings field goes in front of it. That
            // field is appended to the string separately, so a long path takes no room in the
            // fixed buffer.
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

// Writes the CSV and the SVG where they are asked for; each text is made
// only then.
template <typename CsvText, typename SvgText>
int writeOutputs(const FlyOptions& options, CsvText&& csvText, SvgText&& svgText) {
    // An empty path means the output was not asked for and counts as success, without calling
    // makeText. writeText reports a failure as a message and success as an empty string.
    const auto write = [](const std::string& path, auto&& makeText) {
        if (path.empty()) return true;
        const std::string problem = writeText(path, makeText());
        if (!problem.empty()) std::fprintf(stderr, "tamrix fly: cannot write %s: %s\n", path.c_str(), problem.c_str());
        return problem.empty();
    };
    // When the CSV fails, the SVG is not attempted. The result is the command's exit code.
    return write(options.csv, csvText) && write(options.svg, svgText) ? 0 : 2;
}

// What the table, the CSV and the plot call the settings flown without a Tamrix.ini.
constexpr const char* kDefaultsLabel = "defaults";

// One row a sortie, where flights flown singly give one row a second. The seed column is the
// file's first seed plus the sortie's index: with a first seed of 7, the third row says 9.
std::string runsCsvOf(const std::vector<WearRuns>& files) {
    std::string csv = "settings,seed,engine_damage_pct,damage_events\n";
    char line[96];
    for (const WearRuns& runs : files) {
        for (std::size_t i = 0; i < runs.sorties.size(); ++i) {
            std::snprintf(line, sizeof line, ",%u,%.3f,%d\n", runs.firstSeed + static_cast<std::uint32_t>(i),
                          static_cast<double>(runs.sorties[i].finalDamage), runs.sorties[i].damageEvents);
            csv += csvField(runs.settings) + line;
        }
    }
    return csv;
}

// The profile flown --runs times for each file, the wear summarised.
int flyRunsOf(const FlyOptions& options, const Profile& profile, const char* profileName, std::uint32_t seed,
              bool defaultsOnly) {
    // The shares and averages below divide by this count, so it must be at least 1.
    const int count = static_cast<int>(options.runs);
    std::printf("Flying %s %d time%s with %s%s%s, seeds %u to %u\n", profileName, count, count == 1 ? "" : "s",
                defaultsOnly ? "the module's defaults" : options.ini.c_str(), options.vsIni.empty() ? "" : " against ",
                options.vsIni.c_str(), seed, seed + static_cast<std::uint32_t>(count - 1));
    printWarnings(profile);
    // The flights may take a while and stdout may be buffered, so the announcement is pushed out
    // before they start.
    std::fflush(stdout);
    std::vector<WearRuns> files;
    files.push_back(flyRuns(profile, options.ini, seed, count));
    // The label replaces the path only after the flights, which needed the path itself. The table,
    // the CSV and the plot all read it from here.
    if (defaultsOnly) files.front().settings = kDefaultsLabel;
    if (!options.vsIni.empty()) files.push_back(flyRuns(profile, options.vsIni, seed, count));

    std::printf("Engine damage at the end (%.0f s); damaged: the share of sorties with any damage event,\n"
                "events: damage events a sortie on average, p10/p50/p90: percentiles (nearest rank)\n",
                files.front().times.back());
    // The first column is at least as wide as its head, "settings" with 8 characters, and grows to
    // the longest settings name so that the figures stay aligned.
    int width = 8;
    for (const WearRuns& runs : files) width = std::max(width, static_cast<int>(runs.settings.size()));
    std::printf("  %-*s %5s %9s %7s %7s %7s %7s %7s %7s\n", width, "settings", "type", "damaged", "events", "mean %",
                "p10 %", "p50 %", "p90 %", "max %");
    for (const WearRuns& runs : files) {
        // damaged counts sorties and events counts damage events: three sorties with 0, 2 and 1
        // events give 66.7 % damaged and 1.00 events a sortie.
        int damaged = 0;
        long events = 0;
        for (const WearOutcome& sortie : runs.sorties) {
            if (sortie.damageEvents > 0) ++damaged;
            events += sortie.damageEvents;
        }
        // The mean, the percentiles and the maximum come from the damage at the end of each
        // sortie, not from the damage recorded along the way.
        const Spread spread = spreadOf(finalDamages(runs));
        std::printf("  %-*s %5u %7.1f %% %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f\n", width, runs.settings.c_str(),
                    runs.engineType, 100.0 * damaged / count, static_cast<double>(events) / count, spread.mean,
                    spread.p10, spread.p50, spread.p90, spread.max);
    }
    return writeOutputs(options, [&] { return runsCsvOf(files); }, [&] { return plotRunsSvg(files); });
}

}  // namespace

// Everything that can be refused (profile, settings files, output paths) is checked before the
// first flight, and each refusal returns 2 with a message on stderr. Settings warnings are printed
// and stop nothing. Then either flyRunsOf takes over or each settings file is flown once and
// reported. The exit code is 0 or 2.
int runFly(const FlyOptions& given) {
    // The settings files as the game finds them, whatever the case of their letters.
    FlyOptions options = given;
    options.ini = pathAsFound(given.ini);
    // An empty vsIni means that there is no second file, and the code below tests for that, so it
    // is left empty.
    if (!given.vsIni.empty()) options.vsIni = pathAsFound(given.vsIni);
    if (options.showProfile) {
        std::fputs(builtInSortieCsv(), stdout);
        return 0;
    }
    // The built-in sortie stands unless a profile is named, in which case readText replaces it.
    // Both go through the same parser.
    std::string csvText = builtInSortieCsv();
    if (!options.profile.empty()) {
        const std::string& path = options.profile;
        std::error_code folder;
        // The order of the tests matters. A folder is asked about first, since some systems open
        // one like a file; the error_code form makes a missing path answer false instead of
        // throwing, so it ends up as "cannot read". The search for NUL bytes needs the text
        // readText has just filled in; it catches UTF-16 text, for example, whose plain letters
        // carry a zero byte each.
        const std::string problem = std::filesystem::is_directory(pathOf(path), folder) ? path + " is a folder, not a profile"
                                    : !readText(path, csvText)                   ? "cannot read the profile " + path
                                    : csvText.find('\0') != std::string::npos
                                        ? path + " is not a text file (it holds NUL bytes), not a profile"
                                        : std::string();
        if (!problem.empty()) {
            std::fprintf(stderr, "tamrix fly: %s\n", problem.c_str());
            return 2;
        }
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
    // The files to be checked and warned about. A missing default file is left out, since there is
    // nothing to read, though its path is still what the flights are given.
    std::vector<std::string> settingsFiles;
    if (!defaultsOnly) settingsFiles.push_back(options.ini);
    if (!options.vsIni.empty()) settingsFiles.push_back(options.vsIni);
    for (const std::string& ini : settingsFiles) {
        if (const std::string problem = settingsFileProblem(ini); !problem.empty()) {
            std::fprintf(stderr, "tamrix fly: %s\n", problem.c_str());
            return 2;
        }
    }
    // An output that cannot be written is refused before a long flight, not after it.
    for (const std::string* output : {&options.csv, &options.svg}) {
        if (const std::string problem = outputProblem(*output); !problem.empty()) {
            std::fprintf(stderr, "tamrix fly: cannot write %s: %s\n", output->c_str(), problem.c_str());
            return 2;
        }
    }
    // Without a given seed the clock supplies one, so that separate calls differ. The seed is
    // printed with the results, which lets the same flight be asked for again.
    const std::uint32_t seed = options.seedGiven ? options.seed : static_cast<std::uint32_t>(std::time(nullptr));
    // The pointer may lead into options.profile, so options must not change from here on.
    const char* profileName = options.profile.empty() ? "the built-in sortie" : options.profile.c_str();
    if (defaultsOnly) std::printf("No %s here: flying the module's defaults, as the module runs without one\n", options.ini.c_str());
    for (const std::string& ini : settingsFiles) {
        for (const std::string& warning : settingsWarnings(ini)) std::printf("warning: %s: %s\n", ini.c_str(), warning.c_str());
    }
    // flyRunsOf flies by itself and writes its own outputs, so nothing below runs for it.
    if (options.runsGiven) return flyRunsOf(options, profile, profileName, seed, defaultsOnly);

    std::vector<Flight> flights;
    flights.push_back(fly(profile, options.ini, seed));
    if (defaultsOnly) flights.front().settings = kDefaultsLabel;
    // The second file flies the same profile with the same seed, so the settings are what sets the
    // two flights apart. The flights run one after the other, each starting the module afresh.
    if (!options.vsIni.empty()) flights.push_back(fly(profile, options.vsIni, seed));

    std::printf("Flying %s with %s%s%s, seed %u\n", profileName,
                defaultsOnly ? "the module's defaults" : options.ini.c_str(),
                options.vsIni.empty() ? "" : " against ", options.vsIni.c_str(), seed);
    printWarnings(profile);
    for (const Flight& f : flights) warnAboutAir(f);
    printTable(flights);
    for (const Flight& f : flights) {
        // There is always a sample here: parseProfile refuses a profile without rows, and fly
        // takes a sample at step 0 even when the profile ends at 0 s.
        const Sample& end = f.samples.back();
        const std::size_t events = f.damageEvents.size();
        std::printf("%s: engine type %u, damage %.2f%% from %zu damage event%s after %.0f s, ", f.settings.c_str(),
                    f.engineType, static_cast<double>(end.damage), events, events == 1 ? "" : "s", end.time);
        printDrift(end);
        std::printf("\n");
        printDamageEvents(f.damageEvents);
        if (!end.infoLine.empty()) {
            std::printf("  info line: ");
            printModuleLine(end.infoLine);
        }
    }

    return writeOutputs(options, [&] { return csvOf(flights); }, [&] { return plotSvg(flights); });
}
