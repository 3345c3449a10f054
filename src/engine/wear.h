// Random engine wear, checked at most once per second of host clock.
#pragma once

#include <cstdint>

void checkEngineWear();

// The period of this check's damage roll (one chance in about that many)
// for an engine output above 20: from the output and the mixture error, or
// at max power from the time spent there, which this counts on by one.
std::int32_t wearPeriodForCheck(float output);
