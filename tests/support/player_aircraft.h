// A player aircraft laid out in the test host space: the aircraft record, the
// link object whose word at +4 points to the flightState, and the flightState,
// all in the first 0x1000 bytes of kRecordArea (the rest is free for other
// records). Header only, so the tests of the real DLL can use it too.
#pragma once

#include <cstdint>

#include "host/addresses.h"
#include "host/memory.h"
#include "support/default_settings.h"
#include "support/host_space.h"

constexpr HostAddr kPlayerAircraft = kRecordArea;
constexpr HostAddr kPlayerFlightLink = kRecordArea + 0x400;
constexpr HostAddr kPlayerFlightState = kRecordArea + 0x800;
constexpr HostAddr kPlayerRecordsEnd = kRecordArea + 0x1000;

// Points hostPlayerAircraft at the aircraft and links the chain to its flightState.
inline void layOutPlayerAircraft() {
    hostWrite<HostAddr>(kHostPlayerAircraft, kPlayerAircraft);
    hostWrite<HostAddr>(kPlayerAircraft + kAircraftFlightLink, kPlayerFlightLink);
    hostWrite<HostAddr>(kPlayerFlightLink + kFlightLinkState, kPlayerFlightState);
}

// A fresh host space with the default settings and the player aircraft laid out.
inline void startWithPlayerAircraft() {
    resetHostSpace();
    applyDefaultSettings();
    layOutPlayerAircraft();
}

inline void setPlayerEngineOutput(float percent) { hostWrite<float>(kPlayerAircraft + kAircraftEngineOutput, percent); }
inline float playerEngineOutput() { return hostRead<float>(kPlayerAircraft + kAircraftEngineOutput); }

inline void setPlayerAltitude(float feet) { hostWrite<float>(kPlayerFlightState + kFlightAltitude, feet); }
inline void setPlayerVelocity(float feetPerSecond) { hostWrite<float>(kPlayerFlightState + kFlightVelocity, feetPerSecond); }
inline float playerMach() { return hostRead<float>(kPlayerFlightState + kFlightMach); }

inline void setPlayerEngineDamage(float percent) { hostWrite<float>(kPlayerFlightState + kFlightEngineDamage, percent); }
inline float playerEngineDamage() { return hostRead<float>(kPlayerFlightState + kFlightEngineDamage); }

inline void setHostModeFlag(std::int32_t value) { hostWrite<std::int32_t>(kHostModeFlag, value); }
inline void setHostEngineState(std::int32_t value) { hostWrite<std::int32_t>(kHostEngineState, value); }
inline void setHostClockMs(std::int32_t ms) { hostWrite<std::int32_t>(kHostClockMs, ms); }
