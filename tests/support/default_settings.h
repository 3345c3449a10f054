// The values start-up leaves without a settings file, for tests that start
// from resetHostSpace() (which restores the values at load instead).
#pragma once

#include "core/state.h"
#include "engine/atmosphere.h"

constexpr float kDefaultSeaLevelPressure = 101324.7265625f;  // 760 mmHg

inline void applyDefaultSettings() {
    setSeaLevel(15.0f, kDefaultSeaLevelPressure);
    rotary_constant = 60;
    stationary_constant = 25;
    damageChance = 0.2;
}
