#include "engine/controls.h"

#include <cstdint>

#include "core/exports.h"
#include "core/reload.h"
#include "core/state.h"
#include "engine/atmosphere.h"
#include "engine/output.h"
#include "host/records.h"
#include "platform/hook_slot.h"

namespace {

constexpr double d(float value) { return static_cast<double>(value); }

constexpr float kMixtureStep = 0.1f;
constexpr float kMaxPowerAir = 11.0f;
constexpr float kMaxPowerThrottle = 110.0f;
constexpr float kDirectOutputFloor = 10.0f;
constexpr float kNoPreviousAxis = -2.0f;  // the host's mark for a throttle axis not to follow yet
constexpr std::uint32_t kAircraftCreated = 0x0C000000;

// Stationary engines with an air lever, whose mixture follows the lever.
bool mixtureFollowsLever() { return engine_type == 4 || engine_type == 5; }

// Types 1 and 2 have no air lever and no max power.
bool hasNoAirLever() { return engine_type == 1 || engine_type == 2; }

bool takesMixtureKeys() {
    return hostModeFlag() == 0 && engine_type != 0 && engine_type != 1 && engine_type != 5;
}

// Sets the air lever and the throttle, the fuel mixture following the lever
// for the types that have it.
void moveLevers(float air, float throttle) {
    if (mixtureFollowsLever()) captureMixtureOffset();
    air_mix = air;
    THR = throttle;
    if (mixtureFollowsLever()) followAirLever();
}

}  // namespace

void captureMixtureOffset() {
    idealMixture = idealMixtureFor(air_mix);
    mixtureOffset = static_cast<float>(d(idealMixture) - d(fuel_mix));
}

// Keeps the mixture's distance from the lever's ideal; where that would leave
// 0..10, the mixture stops at the limit and the lever where its ideal is the
// limit plus the distance.
void followAirLever() {
    idealMixture = idealMixtureFor(air_mix);
    fuel_mix = static_cast<float>(d(idealMixture) - d(mixtureOffset));
    float limit;
    if (fuel_mix < 0.0f) {
        limit = 0.0f;
    } else if (fuel_mix > 10.0f) {
        limit = 10.0f;
    } else {
        return;
    }
    fuel_mix = limit;
    idealMixture = static_cast<float>(d(limit) + d(mixtureOffset));
    air_mix = airFigureForMixture(idealMixture);
}

void releaseMaxPower() {
    if (maxPowerOn == 0 || hasNoAirLever()) return;
    maxPowerOn = 0;
    moveLevers(10.0f, 100.0f);
}

void TAMRIX_STDCALL changeThrottleEvent(HostAddr inputEvent) {
    noteHookEntered(Hook::Throttle);
    const float previousAxis = hostRead<float>(kHostThrottleAxis);
    const float axis = hostRead<float>(inputEvent + kInputEventAxis);
    maxPowerOn = 0;
    if (mixtureFollowsLever()) captureMixtureOffset();
    if (previousAxis > kNoPreviousAxis) {
        air_mix = static_cast<float>((1.0 - d(axis)) * 10.0);
        THR = static_cast<float>((1.0 - d(axis)) * 100.0);
    }
    if (mixtureFollowsLever()) followAirLever();
    hostWrite<float>(kHostThrottleAxis, axis);

    if (hostModeFlag() != 0 || engine_type == 0) {
        // The throttle straight onto the output, whether the engine runs or not.
        float output = static_cast<float>((1.0 - d(axis)) * 100.0);
        if (output < kDirectOutputFloor) output = kDirectOutputFloor;
        if (playerFlightState() != 0) setEngineOutputOf(playerAircraft(), output);
        return;
    }
    updateEngineForType();
}

void TAMRIX_STDCALL engageMaxPower() {
    noteHookEntered(Hook::MaxPower);
    if (hasNoAirLever()) return;
    maxPowerOn = 1;
    moveLevers(kMaxPowerAir, kMaxPowerThrottle);
}

void TAMRIX_STDCALL decreaseFuelMix() {
    noteHookEntered(Hook::MixtureLeaner);
    if (!takesMixtureKeys()) return;
    fuel_mix = static_cast<float>(d(fuel_mix) - d(kMixtureStep));
    if (fuel_mix < 0.0f) fuel_mix = 0.0f;
}

void TAMRIX_STDCALL increaseFuelMix() {
    noteHookEntered(Hook::MixtureRicher);
    if (!takesMixtureKeys()) return;
    fuel_mix = static_cast<float>(d(fuel_mix) + d(kMixtureStep));
    if (fuel_mix > 10.0f) fuel_mix = 10.0f;
}

std::uint32_t TAMRIX_STDCALL inPlayersAircraftCtor() {
    noteHookEntered(Hook::AircraftCreation);
    reloadCheckpoint(true);  // a new engine type is taken here, before the levers reset
    air_mix = 10.0f;
    THR = 100.0f;
    fuel_mix = idealMixtureFor(air_mix);
    newAircraftFlag = 1;
    hostWrite<float>(kHostThrottleAux, 0.0f);
    return kAircraftCreated;
}
