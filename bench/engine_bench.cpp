// One engine update and one wear check, as the motion step runs them.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/state.h"
#include "engine/output.h"
#include "engine/wear.h"
#include "flight_setup.h"

namespace {

void BM_EngineUpdate(benchmark::State& state) {
    layOutFlight(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        updateEngineForType();
        benchmark::DoNotOptimize(mixtureDiff);
    }
    benchmark::DoNotOptimize(playerEngineOutput());
}
BENCHMARK(BM_EngineUpdate)->Arg(1)->Arg(3)->Arg(4);

// A check that is due: the period arithmetic and the roll on every call.
void BM_WearCheckDue(benchmark::State& state) {
    layOutFlight(4);
    mixtureDiff = 0.4;
    maxPowerOn = static_cast<std::int32_t>(state.range(0));
    std::int32_t clock = 0;
    for (auto _ : state) {
        clock += 1000;
        setHostClockMs(clock);
        checkEngineWear();
        if (maxPowerTicks > 200) maxPowerTicks = 0;  // stay on the ramp
    }
    benchmark::DoNotOptimize(playerEngineDamage());
}
BENCHMARK(BM_WearCheckDue)->Arg(0)->Arg(1);

// The usual call: less than a second since the last check.
void BM_WearCheckNotDue(benchmark::State& state) {
    layOutFlight(4);
    setHostClockMs(500);
    for (auto _ : state) checkEngineWear();
    benchmark::DoNotOptimize(lastDamageCheckMs);
}
BENCHMARK(BM_WearCheckNotDue);

}  // namespace
