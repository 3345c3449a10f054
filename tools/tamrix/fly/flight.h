// A flight profile flown through the module's own hooks on the fake host
// address space, and the figures a pilot sees along it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One row of a profile: at host time `time` (seconds) the player's aircraft
// is at `altitude` (feet, linear in between), the events happen, and then
// the throttle axis moves to `axis` (0 full, 1 closed) when given.
struct ProfileRow {
    double time;
    double altitude;
    bool hasAxis;
    float axis;
    std::vector<std::string> events;  // "create", "max", "mix+", "mix-", "lean", "engine-off", "engine-on", "mode-on", "mode-off"
};

struct Profile {
    std::vector<ProfileRow> rows;  // in ascending time
    std::vector<std::string> warnings;  // what flies, but not as the host would
};

// The built-in sortie, as CSV text.
const char* builtInSortieCsv();

// Reads a profile from CSV text: a header line, then
// time_s,altitude_ft,throttle_axis,events (events separated by spaces, each
// optionally repeated as name*N). False with a message on a fault.
bool parseProfile(const std::string& csv, Profile& profile, std::string& error);

// The figures at one moment of the flight.
struct Sample {
    double time;            // s
    float altitude;         // ft
    float throttle;         // THR, percent
    float airLever;         // air_mix, 0..10
    float fuelMixture;      // fuel_mix, 0..10
    double mixtureError;    // mixtureDiff
    float engineOutput;     // percent
    float damage;           // percent
    double temperature;     // deg C outside
    double pressure;        // mmHg outside
    bool maxPower;
    float driftX, driftY;   // ft the wind has moved the aircraft
    std::string infoLine;   // the cockpit line, when the module builds one
};

struct FlightMark {
    double time;
    std::string label;
};

// A motion step after which the engine damage had risen.
struct DamageEvent {
    double time;   // s
    float damage;  // percent, after it
};

struct Flight {
    std::string settings;  // the settings file flown
    std::uint32_t engineType;
    std::vector<Sample> samples;  // one a second of host time
    std::vector<FlightMark> marks;
    std::vector<DamageEvent> damageEvents;
};

constexpr int kStepsPerSecond = 30;

// Starts the module on the settings file, seeds its generator, and flies.
Flight fly(const Profile& profile, const std::string& settingsPath, std::uint32_t seed);

// What wear did to the engine in one sortie.
struct WearOutcome {
    std::uint32_t engineType;
    float finalDamage;  // percent
    int damageEvents;
    std::vector<float> damageAt;  // percent, at each of the times asked for
};

// The times, in ascending order, at which flyForWear records the damage: every
// `stride` seconds from 0, so that a plot gets at most about `count` points,
// and the end of the profile.
std::vector<double> wearRecordTimes(const Profile& profile, int count);

// The same flight as fly(), keeping only the engine damage.
WearOutcome flyForWear(const Profile& profile, const std::string& settingsPath, std::uint32_t seed,
                       const std::vector<double>& recordTimes);
