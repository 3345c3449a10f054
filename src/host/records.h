// Named access to the host's globals and records.
#pragma once

#include "host/addresses.h"

inline HostAddr playerAircraft() { return hostRead<HostAddr>(kHostPlayerAircraft); }
inline std::int32_t hostModeFlag() { return hostRead<std::int32_t>(kHostModeFlag); }
inline std::int32_t hostEngineState() { return hostRead<std::int32_t>(kHostEngineState); }
inline std::int32_t hostClockMs() { return hostRead<std::int32_t>(kHostClockMs); }

// The flightState of an aircraft through its two-pointer chain, or 0 when the
// aircraft or either pointer of the chain is null.
inline HostAddr flightStateOf(HostAddr aircraft) {
    if (aircraft == 0) return 0;
    const HostAddr link = hostRead<HostAddr>(aircraft + kAircraftFlightLink);
    if (link == 0) return 0;
    return hostRead<HostAddr>(link + kFlightLinkState);
}

// The player's flightState, or 0 when there is no complete chain to it.
inline HostAddr playerFlightState() { return flightStateOf(playerAircraft()); }

inline float engineOutputOf(HostAddr aircraft) { return hostRead<float>(aircraft + kAircraftEngineOutput); }
inline void setEngineOutputOf(HostAddr aircraft, float value) { hostWrite<float>(aircraft + kAircraftEngineOutput, value); }

inline float altitudeOf(HostAddr flight) { return hostRead<float>(flight + kFlightAltitude); }
inline float engineDamageOf(HostAddr flight) { return hostRead<float>(flight + kFlightEngineDamage); }
inline void setEngineDamageOf(HostAddr flight, float value) { hostWrite<float>(flight + kFlightEngineDamage, value); }
