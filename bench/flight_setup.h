// A player aircraft in flight at 8000 feet with a running engine, laid out in
// the fake host space for the benchmarks.
#pragma once

#include <cstdint>

#include "core/state.h"
#include "standin/fake_host.h"
#include "support/default_settings.h"
#include "support/player_aircraft.h"

inline void layOutFlight(std::uint32_t type) {
    resetFakeHost();
    restoreLoadState();
    applyDefaultSettings();
    layOutPlayerAircraft();
    setHostEngineState(1);
    setPlayerAltitude(8000.0f);
    setPlayerEngineOutput(60.0f);
    engine_type = type;
    air_mix = 9.0f;
    THR = 90.0f;
    fuel_mix = 3.9f;
}
