#include "fly/flight.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/exports.h"
#include "core/random.h"
#include "core/state.h"
#include "engine/atmosphere.h"
#include "module_run.h"
#include "support/motion_records.h"
#include "support/player_aircraft.h"

namespace {

// A throttle inputEvent, after the body's records.
constexpr HostAddr kInputEvent = kMotionRecordsEnd;

constexpr float kTimeStep = 1.0f / kStepsPerSecond;
constexpr double kLongestProfileSeconds = 86400.0;

// Take-off at full throttle, a climb to 10000 feet, leaning out there and
// on the way to 15000 feet, a cruise at 70 percent, two minutes of max power,
// then a descent at half throttle. The pilot leans toward the ideal mixture
// of whatever engine is flown, so that two engine types compare.
const char* const kSortie =
    "time_s,altitude_ft,throttle_axis,events\n"
    "0,0,0,create\n"
    "10,0,,\n"
    "190,10000,,\n"
    "200,10000,,lean\n"
    "250,10000,,\n"
    "310,15000,,\n"
    "320,15000,,lean\n"
    "340,15000,0.3,lean\n"
    "400,15000,,max lean\n"
    "520,15000,0,lean\n"
    "540,15000,0.5,lean\n"
    "600,8500,,lean\n"
    "660,2000,,\n";

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

bool parseNumber(const std::string& text, double& value) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(value);
}

bool knownEvent(const std::string& name) {
    for (const char* e : {"create", "max", "mix+", "mix-", "lean", "engine-off", "engine-on", "mode-on", "mode-off"}) {
        if (name == e) return true;
    }
    return false;
}

// The altitude at time t, linear between rows; `cursor` (1 at the start)
// follows t, which only grows, so that a step costs no search.
double altitudeAt(const Profile& profile, double t, std::size_t& cursor) {
    const auto& rows = profile.rows;
    if (t <= rows.front().time) return rows.front().altitude;
    while (cursor < rows.size() && rows[cursor].time < t) ++cursor;
    if (cursor == rows.size()) return rows.back().altitude;
    // rows[cursor - 1].time < t <= rows[cursor].time
    const ProfileRow& a = rows[cursor - 1];
    const ProfileRow& b = rows[cursor];
    return a.altitude + (b.altitude - a.altitude) * (t - a.time) / (b.time - a.time);
}

void apply(const std::string& event) {
    if (event == "create") inPlayersAircraftCtor();
    else if (event == "max") engageMaxPower();
    else if (event == "mix+") increaseFuelMix();
    else if (event == "mix-") decreaseFuelMix();
    else if (event == "engine-off") setHostEngineState(0);
    else if (event == "engine-on") setHostEngineState(1);
    else if (event == "mode-on") setHostModeFlag(1);
    else if (event == "mode-off") setHostModeFlag(0);
}

// A pilot leaning toward the ideal mixture, as the event lean asks: after a
// look at the mixture error the module works out (f.diff), one mixture key
// a motion step, leaner first, as long as each press lowers that error; the
// press that does not is taken back, and where the first leaner press does
// not, the pilot tries richer. Keys the engine type or the mode flag ignore
// end it at once.
struct Leaning {
    enum Phase { Off, Start, Look, Press } phase = Off;
    int direction = -1;  // -1 leaner (mix-), +1 richer (mix+)
    int presses = 0;     // in this direction
    bool triedRicher = false;
    double error = 0;    // before the last press

    static void press(int way) { way < 0 ? decreaseFuelMix() : increaseFuelMix(); }
    void start() { phase = Start; }
    // Before a motion step: the engine update of the step before has set mixtureDiff.
    void beforeStep() {
        switch (phase) {
        case Off:
            return;
        case Start:  // the error with the row's controls, after this step
            phase = Look;
            return;
        case Look:
            phase = Press;
            direction = -1;
            presses = 0;
            triedRicher = false;
            error = mixtureDiff;
            break;
        case Press:
            if (mixtureDiff < error) {
                error = mixtureDiff;
                break;
            }
            press(-direction);
            if (presses > 1 || triedRicher) {
                phase = Off;
                return;
            }
            // The error stays the one before the leaner press.
            triedRicher = true;
            direction = 1;
            presses = 0;
            break;
        }
        press(direction);
        ++presses;
    }
};

Sample sampleAt(double t) {
    Sample s{};
    s.time = t;
    s.altitude = hostRead<float>(kPlayerFlightState + kFlightAltitude);
    s.throttle = THR;
    s.airLever = air_mix;
    s.fuelMixture = fuel_mix;
    s.mixtureError = mixtureDiff;
    s.engineOutput = playerEngineOutput();
    s.damage = playerEngineDamage();
    // The outside air at the altitude the model last sampled, as the info
    // line shows it.
    s.temperature = outsideTemperature(player_altitude);
    s.pressure = outsidePressureMmHg(player_altitude);
    s.maxPower = maxPowerOn != 0;
    s.driftX = bodyX();
    s.driftY = bodyY();
    displayInfo(0);
    s.infoLine = info_display;
    return s;
}

// "throttle 70%, mix-×10": repeats of an event counted.
std::string markLabel(const ProfileRow& row) {
    std::string label;
    if (row.hasAxis) {
        char text[32];
        std::snprintf(text, sizeof text, "throttle %.0f%%", (1.0 - static_cast<double>(row.axis)) * 100.0);
        label = text;
    }
    for (std::size_t i = 0; i < row.events.size();) {
        std::size_t j = i;
        while (j < row.events.size() && row.events[j] == row.events[i]) ++j;
        if (!label.empty()) label += ", ";
        label += row.events[i];
        if (j - i > 1) label += "\u00d7" + std::to_string(j - i);
        i = j;
    }
    return label;
}

// Why an axis value outside 0..1 cannot be flown; a value such as 75 is most
// likely a throttle percentage.
std::string axisRangeFault(const std::string& text, double axis) {
    std::string fault = "the throttle axis " + text + " is outside 0..1 (0 full, 1 closed)";
    if (axis > 1 && axis <= 100) {
        char hint[160];
        std::snprintf(hint, sizeof hint, "; %s looks like a percentage: %s %% throttle is the axis %g", text.c_str(),
                      text.c_str(), 1.0 - axis / 100.0);
        fault += hint;
    }
    return fault;
}

}  // namespace

const char* builtInSortieCsv() { return kSortie; }

bool parseProfile(const std::string& csv, Profile& profile, std::string& error) {
    std::istringstream in(csv);
    std::string line;
    int number = 0;
    bool seenContent = false;
    profile.rows.clear();
    profile.warnings.clear();
    while (std::getline(in, line)) {
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream fieldStream(line);
        std::string field;
        while (std::getline(fieldStream, field, ',')) fields.push_back(trim(field));
        if (!line.empty() && line.back() == ',') fields.push_back("");
        double time = 0;
        const bool first = !seenContent;
        seenContent = true;
        if (first && !fields.empty() && !parseNumber(fields[0], time)) continue;  // the header
        const std::string where = "line " + std::to_string(number) + ": ";
        if (fields.size() < 2 || fields.size() > 4) {
            error = where + "expected time_s,altitude_ft[,throttle_axis[,events]]";
            return false;
        }
        ProfileRow row{};
        if (!parseNumber(fields[0], row.time) || row.time < 0) {
            error = where + "the time is not a number of seconds";
            return false;
        }
        if (row.time > kLongestProfileSeconds) {
            error = where + "a profile lasts at most 86400 s (a day) of host time";
            return false;
        }
        if (!profile.rows.empty() && row.time < profile.rows.back().time) {
            error = where + "the times must not go back";
            return false;
        }
        if (!parseNumber(fields[1], row.altitude)) {
            error = where + "the altitude is not a number of feet";
            return false;
        }
        if (fields.size() > 2 && !fields[2].empty()) {
            double axis = 0;
            if (!parseNumber(fields[2], axis)) {
                error = where + "the throttle axis is not a number (0 full, 1 closed)";
                return false;
            }
            if (axis < 0 || axis > 1) {
                error = where + axisRangeFault(fields[2], axis);
                return false;
            }
            row.hasAxis = true;
            row.axis = static_cast<float>(axis);
        }
        if (fields.size() > 3) {
            std::istringstream events(fields[3]);
            std::string event;
            while (events >> event) {
                int count = 1;
                const std::size_t star = event.find('*');
                if (star != std::string::npos) {
                    double repeats = 0;
                    if (!parseNumber(event.substr(star + 1), repeats) || repeats != std::floor(repeats) ||
                        repeats < 1 || repeats > 1000) {
                        error = where + "a repeat count must be a whole number 1..1000 (\"" + event + "\")";
                        return false;
                    }
                    count = static_cast<int>(repeats);
                    event = event.substr(0, star);
                }
                if (!knownEvent(event)) {
                    error = where + "unknown event \"" + event + "\"";
                    return false;
                }
                for (int i = 0; i < count; ++i) row.events.push_back(event);
            }
        }
        if (row.hasAxis && std::find(row.events.begin(), row.events.end(), "max") != row.events.end()) {
            error = where + "max with a throttle axis: the throttle moves after the row's events and ends max "
                            "power at once; give max a row of its own";
            return false;
        }
        profile.rows.push_back(std::move(row));
    }
    if (profile.rows.empty()) {
        error = "the profile has no rows";
        return false;
    }
    // The host creates the player's aircraft before it flies it.
    const auto created = std::find_if(profile.rows.begin(), profile.rows.end(), [](const ProfileRow& row) {
        return std::find(row.events.begin(), row.events.end(), "create") != row.events.end();
    });
    if (created != profile.rows.begin()) {
        char when[64] = "is never created";
        if (created != profile.rows.end()) std::snprintf(when, sizeof when, "is created only at %g s", created->time);
        profile.warnings.push_back(std::string("the aircraft ") + when +
                                   " (event create): until then the levers stand where start-up leaves them, the "
                                   "throttle and the fuel mixture at 0");
    }
    return true;
}

namespace {

long lastStep(const Profile& profile) { return static_cast<long>(std::ceil(profile.rows.back().time * kStepsPerSecond)); }

// Counts the motion steps after which the engine damage has risen.
struct DamageEvents {
    float last = 0.0f;
    int count = 0;
    // True when the damage has risen since the step before.
    bool after(float damage) {
        const bool risen = damage > last;
        if (risen) ++count;
        last = damage;
        return risen;
    }
};

// Starts the module on the settings file, seeds its generator and flies the
// profile, calling afterStep(step, t) after each motion step and
// onRow(row) for each row as its time comes. Returns the engine type.
template <typename OnRow, typename AfterStep>
std::uint32_t flyProfile(const Profile& profile, const std::string& settingsPath, std::uint32_t seed, OnRow&& onRow,
                         AfterStep&& afterStep) {
    startModule(settingsPath);
    seedRandom(seed);
    const std::uint32_t engineType = engine_type;
    layOutPlayerAircraft();
    layOutBody();
    setHostEngineState(1);
    hostWrite<float>(kHostThrottleAxis, 0.0f);

    const long steps = lastStep(profile);
    std::size_t nextRow = 0;
    std::size_t cursor = 1;
    Leaning leaning;
    for (long step = 0; step <= steps; ++step) {
        const double t = static_cast<double>(step) / kStepsPerSecond;
        setHostClockMs(static_cast<std::int32_t>(step * 1000 / kStepsPerSecond));
        const auto altitude = static_cast<float>(altitudeAt(profile, t, cursor));
        setPlayerAltitude(altitude);

        while (nextRow < profile.rows.size() && profile.rows[nextRow].time <= t) {
            const ProfileRow& row = profile.rows[nextRow++];
            for (const std::string& event : row.events) {
                if (event == "lean") leaning.start();
                else apply(event);
            }
            if (row.hasAxis) {
                hostWrite<float>(kInputEvent + kInputEventAxis, row.axis);
                changeThrottleEvent(kInputEvent);
            }
            onRow(row);
        }
        leaning.beforeStep();

        hostWrite<float>(kBodyState + kBodyVerticalAccel, 0.0f);
        setMotionFrame(kTimeStep, altitude);
        updateLinearMotion(kMotionContext, kMotionFrame);
        afterStep(step, t);
    }
    return engineType;
}

}  // namespace

Flight fly(const Profile& profile, const std::string& settingsPath, std::uint32_t seed) {
    Flight flight;
    flight.settings = settingsPath;
    DamageEvents events;
    flight.engineType = flyProfile(
        profile, settingsPath, seed,
        [&](const ProfileRow& row) {
            const std::string label = markLabel(row);
            if (!label.empty()) flight.marks.push_back(FlightMark{row.time, label});
        },
        [&](long step, double t) {
            if (events.after(playerEngineDamage())) flight.damageEvents.push_back(DamageEvent{t, events.last});
            if (step % kStepsPerSecond == 0) flight.samples.push_back(sampleAt(t));
        });
    return flight;
}

std::vector<double> wearRecordTimes(const Profile& profile, int count) {
    const long steps = lastStep(profile);
    const long seconds = steps / kStepsPerSecond;
    const long stride = std::max(1L, (seconds + count - 1) / count);
    std::vector<double> times;
    for (long s = 0; s <= seconds; s += stride) times.push_back(static_cast<double>(s));
    if (times.back() * kStepsPerSecond < static_cast<double>(steps)) {
        times.push_back(static_cast<double>(steps) / kStepsPerSecond);
    }
    return times;
}

WearOutcome flyForWear(const Profile& profile, const std::string& settingsPath, std::uint32_t seed,
                       const std::vector<double>& recordTimes) {
    WearOutcome outcome{};
    outcome.damageAt.reserve(recordTimes.size());
    DamageEvents events;
    std::size_t next = 0;
    outcome.engineType = flyProfile(
        profile, settingsPath, seed, [](const ProfileRow&) {},
        [&](long step, double) {
            const float damage = playerEngineDamage();
            events.after(damage);
            if (next < recordTimes.size() && step == std::lround(recordTimes[next] * kStepsPerSecond)) {
                outcome.damageAt.push_back(damage);
                ++next;
            }
        });
    outcome.finalDamage = events.last;
    outcome.damageEvents = events.count;
    return outcome;
}
