// The motion step written as its rules read, with settings and state of its
// own: gravity and wind on the body, the player's altitude, the engine
// routine of the type with the density ratio worked out afresh at every
// step (the sea-level density with it, and the absolute value taken by the
// library), and the wear check's test of the time since the last check. The
// module's step departs from this reading for speed (a ratio remembered for
// the last altitude, the sea-level density kept); make bench times the one
// against the other through the same stub (motion_stub_timing), and a test
// holds the module's results to these, to the bit (literal_motion_test).
// It covers the step as the host makes it in flight: the host's mode flag
// 0, no new aircraft, and the wear check not due (a due one only notes its
// time here: no roll). Header only, for the tests of the real DLL too.
#pragma once

#include <cmath>
#include <cstdint>

#include "host/memory.h"
#include "host/records.h"

struct LiteralMotion {
    // Settings, as start-up leaves them.
    std::uint32_t engineType = 2;
    std::uint32_t rotaryConstant = 60, stationaryConstant = 25;
    float seaLevelTemperature = 15.0f, seaLevelPressure = 101324.7265625f;
    float windFpsSin = 0.0f, windFpsCos = 0.0f;
    // The levers.
    float fuelMix = 4.5f, airMix = 10.0f, throttle = 100.0f;
    // State.
    float playerAltitude = 0.0f;
    double mixtureDiff = 0.0;
    std::int32_t lastDamageCheckMs = 0;
};

namespace literal_motion {

inline double d(float value) { return static_cast<double>(value); }

inline double temperatureAt(double seaLevel, double feet) { return seaLevel - (d(0.006f) * feet) * d(0.3048f); }
inline double pressureAt(double seaLevel, double feet) { return seaLevel - (d(6.932744f) * feet) * d(0.3048f); }
inline double airDensity(double temperature, double pressure) {
    return pressure / ((temperature + d(273.15f)) * d(287.05f)) * d(0.00194f);
}

inline double densityRatio(const LiteralMotion& m, double feet) {
    const double temperatureFeet = feet > 35000.0 ? 35000.0 : feet;
    const float temperature = static_cast<float>(temperatureAt(d(m.seaLevelTemperature), temperatureFeet));
    const float pressure = static_cast<float>(pressureAt(d(m.seaLevelPressure), feet));
    const float density = static_cast<float>(airDensity(temperature, pressure));
    const float seaLevelDensity = static_cast<float>(airDensity(m.seaLevelTemperature, m.seaLevelPressure));
    return d(density) / d(seaLevelDensity);
}

inline float idealMixtureFor(double airFigure) { return static_cast<float>((airFigure - 5.0) * d(0.4f) + 2.5); }

// The engine routine of the type: the mixture error at the player's
// altitude, a target, and the output a tenth of the way towards it.
inline void engineRoutine(LiteralMotion& m) {
    if (m.engineType < 1 || m.engineType > 5) return;
    const HostAddr aircraft = playerAircraft();
    const HostAddr flight = flightStateOf(aircraft);
    if (flight == 0) return;
    m.playerAltitude = altitudeOf(flight);
    const bool fixedAir = m.engineType <= 2;
    const double airFigure = fixedAir ? 10.0 : d(m.airMix);
    const float ideal = idealMixtureFor(airFigure * densityRatio(m, m.playerAltitude));
    m.mixtureDiff = std::fabs(d(m.fuelMix) - d(ideal));
    const bool rotary = m.engineType <= 3;
    float target;
    if (fixedAir) {
        target = static_cast<float>(100.0 - static_cast<double>(m.rotaryConstant) * m.mixtureDiff);
    } else {
        const double loss = static_cast<double>(rotary ? m.rotaryConstant : m.stationaryConstant);
        target = static_cast<float>(d(m.throttle) - ((loss * m.mixtureDiff) * d(m.airMix)) / 10.0);
    }
    if (target < (rotary ? 40.0f : 0.0f)) target = 0.0f;
    float output = 0.0f;
    if (hostEngineState() == 1)
        output = static_cast<float>(d(0.1f) * d(target) + d(0.9f) * d(engineOutputOf(aircraft)) + 1.0);
    const double cap = fixedAir ? 100.0 : 10.0 * d(m.airMix);
    if (d(output) > cap) output = static_cast<float>(cap);
    setEngineOutputOf(aircraft, output);
}

}  // namespace literal_motion

inline void literalMotionStep(LiteralMotion& m, HostAddr motionContext, HostAddr motionFrame) {
    using literal_motion::d;
    const HostAddr body = hostRead<HostAddr>(motionContext + kMotionBodyState);
    const HostAddr accel = body + kBodyVerticalAccel;
    hostWrite<float>(accel, static_cast<float>(d(hostRead<float>(accel)) - d(32.174f)));

    const double dt = hostRead<float>(motionFrame + kFrameTimeStep);
    const double h = hostRead<float>(motionFrame + kFrameHeight);
    double driftX = d(m.windFpsSin) * dt, driftY = d(m.windFpsCos) * dt;
    if (h < 400.0) {
        driftX = driftX * h * h / 160000.0;
        driftY = driftY * h * h / 160000.0;
    }
    hostWrite<float>(body + kBodyX, static_cast<float>(d(hostRead<float>(body + kBodyX)) + driftX));
    hostWrite<float>(body + kBodyY, static_cast<float>(d(hostRead<float>(body + kBodyY)) + driftY));

    const HostAddr flight = playerFlightState();
    if (flight == 0) return;
    m.playerAltitude = altitudeOf(flight);
    if (hostModeFlag() == 0) literal_motion::engineRoutine(m);

    const std::int32_t now = hostClockMs();
    const auto elapsed =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(m.lastDamageCheckMs));
    if (elapsed >= 1000) m.lastDamageCheckMs = now;
}
