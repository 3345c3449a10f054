// One motion step as the host calls it: gravity and wind on a body, then the
// engine update of the type and the wear check (not due) on the player's
// aircraft.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/exports.h"
#include "core/state.h"
#include "standin/fake_host.h"
#include "support/default_settings.h"
#include "support/motion_records.h"
#include "support/player_aircraft.h"

namespace {

void layOutStep(std::uint32_t type, std::int32_t modeFlag) {
    resetFakeHost();
    restoreLoadState();
    applyDefaultSettings();
    windFpsSin = 16.877777f;
    windFpsCos = 29.233f;
    layOutPlayerAircraft();
    layOutBody();
    setBody(0.0f, 0.0f, 0.0f);
    setMotionFrame(1.0f / 30.0f, 8000.0f);
    setHostEngineState(1);
    setHostModeFlag(modeFlag);
    setHostClockMs(500);
    setPlayerAltitude(8000.0f);
    setPlayerEngineOutput(60.0f);
    engine_type = type;
    air_mix = 9.0f;
    THR = 90.0f;
    fuel_mix = 3.9f;
}

// Arguments: engine type, host mode flag.
void BM_MotionStep(benchmark::State& state) {
    layOutStep(static_cast<std::uint32_t>(state.range(0)), static_cast<std::int32_t>(state.range(1)));
    for (auto _ : state) {
        updateLinearMotion(kMotionContext, kMotionFrame);
        benchmark::DoNotOptimize(player_altitude);
    }
    benchmark::DoNotOptimize(bodyX());
}
BENCHMARK(BM_MotionStep)->Args({0, 0})->Args({2, 0})->Args({4, 0})->Args({1, 1});

}  // namespace
