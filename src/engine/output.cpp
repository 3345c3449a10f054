#include "engine/output.h"

#include <cstdint>

#include "core/state.h"
#include "engine/atmosphere.h"
#include "host/records.h"

namespace {

constexpr double d(float value) { return static_cast<double>(value); }

constexpr float kLagNew = 0.1f;
constexpr float kLagKept = 0.9f;
constexpr float kRotaryFloor = 40.0f;

// Samples the player's altitude and sets mixtureDiff against the ideal
// mixture for the air figure at that altitude. Returns the player's aircraft,
// or 0 (with nothing done) when there is none with a flightState.
HostAddr sampleMixtureError(double airFigure) {
    const HostAddr aircraft = playerAircraft();
    const HostAddr flight = flightStateOf(aircraft);
    if (flight == 0) return 0;
    player_altitude = altitudeOf(flight);
    updateMixtureError(airFigure);
    return aircraft;
}

// The loss factor enters as an unsigned integer; with the air lever the
// loss scales with air_mix / 10.
float leverTarget(std::uint32_t lossFactor) {
    return static_cast<float>(d(THR) - ((static_cast<double>(lossFactor) * mixtureDiff) * d(air_mix)) / 10.0);
}

float floored(float target, float floor) { return target < floor ? 0.0f : target; }

// Moves the engine output a tenth of the way toward the target, plus one
// point, while the engine runs; caps it afterwards.
void driveOutput(HostAddr aircraft, float target, double cap) {
    float output = 0.0f;
    if (hostEngineState() == 1) {
        output = static_cast<float>(d(kLagNew) * d(target) + d(kLagKept) * d(engineOutputOf(aircraft)) + 1.0);
    }
    if (d(output) > cap) output = static_cast<float>(cap);
    setEngineOutputOf(aircraft, output);
}

double leverCap() { return 10.0 * d(air_mix); }

}  // namespace

// The builtin, not std::fabs: MinGW's math.h makes fabs an x87 instruction,
// which sends the SSE value through memory and back on every motion step.
void updateMixtureError(double airFigure) {
    const float ideal = idealMixtureFor(airFigure * densityRatioAtAltitude(player_altitude));
    mixtureDiff = __builtin_fabs(d(fuel_mix) - d(ideal));
}

void updateRotaryFixedAir() {
    const HostAddr aircraft = sampleMixtureError(10.0);
    if (aircraft == 0) return;
    const float target = static_cast<float>(100.0 - static_cast<double>(rotary_constant) * mixtureDiff);
    driveOutput(aircraft, floored(target, kRotaryFloor), 100.0);
}

void updateRotaryWithAir() {
    const HostAddr aircraft = sampleMixtureError(d(air_mix));
    if (aircraft == 0) return;
    driveOutput(aircraft, floored(leverTarget(rotary_constant), kRotaryFloor), leverCap());
}

void updateStationaryWithAir() {
    const HostAddr aircraft = sampleMixtureError(d(air_mix));
    if (aircraft == 0) return;
    driveOutput(aircraft, floored(leverTarget(stationary_constant), 0.0f), leverCap());
}

void updateEngineForType() {
    switch (engine_type) {
    case 1:
    case 2:
        updateRotaryFixedAir();
        break;
    case 3:
        updateRotaryWithAir();
        break;
    case 4:
    case 5:
        updateStationaryWithAir();
        break;
    default:
        break;  // type 0 has the direct throttle mapping; above 5 nothing runs
    }
}
