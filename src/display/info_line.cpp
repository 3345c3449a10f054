// The cockpit status line, rebuilt into info_display at every call of the
// host's text routine.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/exports.h"
#include "core/reload.h"
#include "core/state.h"
#include "engine/atmosphere.h"
#include "host/records.h"
#include "platform/hook_slot.h"

namespace {

constexpr double d(float value) { return static_cast<double>(value); }

constexpr const char* kInfoFormat =
    "ammo:%.3d%c %.3d%c, e.dmg:%3d%%, f.adj:%.2f, w:%d/%d, f.diff: %.2f, throttle: %d, T: %.0f (%cC), P: %.0f "
    "(mmHg) %s";
constexpr const char* kMaxPowerSuffix[2] = {" ", ", MAX POWER ON"};
constexpr int kDegreeSign = 176;  // Windows-1252

// A float truncated toward zero; a value without a 32-bit integer (NaN or
// out of range) shows as the x86 conversion shows it, INT32_MIN.
std::int32_t truncated(float value) {
    if (!(value > -2147483904.0f && value < 2147483648.0f)) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

struct Gun {
    std::int32_t rounds = 0;
    char letter = 'u';
};

Gun gunOf(HostAddr aircraft, std::uint32_t pointerOffset) {
    Gun gun;
    const HostAddr record = hostRead<HostAddr>(aircraft + pointerOffset);
    if (record == 0) return gun;
    gun.rounds = truncated(hostRead<float>(record + kGunRounds));
    if (hostRead<std::uint32_t>(record + kGunJammed) != 0) gun.letter = 'j';
    if (hostRead<std::uint32_t>(record + kGunRearming) != 0) gun.letter = 'r';
    return gun;
}

// The DLL formats with msvcrt's own _snprintf, so that exact ties round as
// the host's runtime rounds them (away from zero: 0.125 shows as 0.13); the
// native build's C library rounds them to even (0.12).
#if defined(_WIN32)
#define TAMRIX_FORMAT_LINE _snprintf
#else
#define TAMRIX_FORMAT_LINE std::snprintf
#endif

}  // namespace

void TAMRIX_STDCALL displayInfo(HostAddr) {
    noteHookEntered(Hook::InfoLine);
    Gun first, second;
    std::int32_t damage = 0;
    std::int32_t output = 100;
    const HostAddr aircraft = playerAircraft();
    if (aircraft != 0) {
        first = gunOf(aircraft, kAircraftFirstGun);
        second = gunOf(aircraft, kAircraftSecondGun);
        if (const HostAddr flight = flightStateOf(aircraft)) damage = truncated(engineDamageOf(flight));
        output = truncated(engineOutputOf(aircraft));
    }

    const float temperature = outsideTemperature(player_altitude);
    const float pressure = outsidePressureMmHg(player_altitude);

    // A reload of the settings is said before the line for a few seconds.
    std::uint32_t at = 0;
    if (const char* notice = reloadNotice()) {
        const int length = TAMRIX_FORMAT_LINE(info_display, kInfoDisplaySize - 1, "%s | ", notice);
        at = length > 0 ? static_cast<std::uint32_t>(length) : 0;
    }

    // Bounded by the buffer, and always terminated: the line cannot reach
    // its end, but a cut line still ends inside it.
    TAMRIX_FORMAT_LINE(info_display + at, kInfoDisplaySize - 1 - at, kInfoFormat, first.rounds, first.letter, second.rounds,
                       second.letter, damage, d(fuel_mix), windVelocity, windAngle, mixtureDiff, output,
                       d(temperature), kDegreeSign, d(pressure), kMaxPowerSuffix[maxPowerOn != 0 ? 1 : 0]);
    info_display[kInfoDisplaySize - 1] = '\0';
}
