// One motion step as the host calls it: gravity and wind on a body, then the
// engine update of the type and the wear check (not due) on the player's
// aircraft.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/exports.h"
#include "core/state.h"
#include "flight_setup.h"
#include "support/motion_records.h"
#include "support/player_aircraft.h"

namespace {

void layOutStep(std::uint32_t type, std::int32_t modeFlag) {
    layOutFlight(type);
    windFpsSin = 16.877777f;
    windFpsCos = 29.233f;
    layOutBody();
    setBody(0.0f, 0.0f, 0.0f);
    setMotionFrame(1.0f / 30.0f, 8000.0f);
    setHostModeFlag(modeFlag);
    setHostClockMs(500);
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
