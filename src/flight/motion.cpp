// The host's linear-motion step: gravity and wind on the body being stepped,
// then the per-step work on the player's aircraft (altitude sample, engine,
// new-aircraft reset, wear).
#include "core/exports.h"
#include "core/reload.h"
#include "core/state.h"
#include "engine/controls.h"
#include "engine/output.h"
#include "engine/wear.h"
#include "host/records.h"
#include "platform/hook_slot.h"

namespace {

constexpr float kGravity = 32.174f;           // ft/s^2
constexpr double kFullWindHeight = 400.0;     // feet; below it the drift fades
constexpr double kFullWindHeightSquared = 160000.0;

void applyGravity(HostAddr body) {
    const HostAddr accel = body + kBodyVerticalAccel;
    hostWrite<float>(accel, static_cast<float>(hostRead<float>(accel) - static_cast<double>(kGravity)));
}

// Full drift at 400 feet and above; below, the drift falls with the square of
// the height (negative heights drift as their square says).
void applyWindDrift(HostAddr body, HostAddr frame) {
    const double dt = hostRead<float>(frame + kFrameTimeStep);
    const double h = hostRead<float>(frame + kFrameHeight);
    double driftX = windFpsSin * dt;
    double driftY = windFpsCos * dt;
    if (h < kFullWindHeight) {
        driftX = driftX * h * h / kFullWindHeightSquared;
        driftY = driftY * h * h / kFullWindHeightSquared;
    }
    hostWrite<float>(body + kBodyX, static_cast<float>(hostRead<float>(body + kBodyX) + driftX));
    hostWrite<float>(body + kBodyY, static_cast<float>(hostRead<float>(body + kBodyY) + driftY));
}

// While the host's mode flag is set, engine types 1 and 5 keep a running
// engine between 20 and 100 percent, at most 10 points above a cap that the
// mixture error sets.
void applySimplifiedOutputRule(HostAddr aircraft) {
    updateMixtureError(10.0);  // from density alone, for type 5 too

    float cap;
    if (engine_type == 1) {
        cap = static_cast<float>(100.0 - rotary_constant * mixtureDiff);
        if (cap < 45.0f) cap = 0.0f;
    } else {
        cap = static_cast<float>(100.0 - stationary_constant * mixtureDiff);
    }

    float out = engineOutputOf(aircraft);
    if (out > cap) out = cap;
    if (out < 10.0f) out = 10.0f;
    out = static_cast<float>(static_cast<double>(out) + 10.0);
    if (out > 100.0f) out = 100.0f;
    setEngineOutputOf(aircraft, out);
}

void updateEngine(HostAddr aircraft) {
    if (hostModeFlag() == 0) {
        updateEngineForType();
        return;
    }
    releaseMaxPower();
    if (hostEngineState() == 1 && (engine_type == 1 || engine_type == 5)) applySimplifiedOutputRule(aircraft);
}

}  // namespace

void TAMRIX_STDCALL updateLinearMotion(HostAddr motionContext, HostAddr motionFrame) {
    noteHookEntered(Hook::Motion);
    reloadCheckpoint(false);
    const HostAddr body = hostRead<HostAddr>(motionContext + kMotionBodyState);
    applyGravity(body);
    applyWindDrift(body, motionFrame);

    // Without a complete player aircraft only the levers can be kept: the
    // new-aircraft reset waits for the first step that has the aircraft.
    const HostAddr flight = playerFlightState();
    if (flight == 0) {
        if (hostModeFlag() != 0) releaseMaxPower();
        return;
    }

    player_altitude = altitudeOf(flight);
    updateEngine(playerAircraft());

    // A new aircraft restarts the wear timing and discards this step's
    // mixture error, so the wear check below does nothing this time.
    if (newAircraftFlag != 0) {
        lastDamageCheckMs = hostClockMs();
        mixtureDiff = 0.0;
        maxPowerTicks = 0;
    }
    checkEngineWear();
    if (newAircraftFlag == 1) newAircraftFlag = 0;
}
