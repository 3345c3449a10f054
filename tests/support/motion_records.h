// A body as the host's linear-motion step hands it over: the motionContext,
// the bodyState array it points to, and a motionFrame with the step's time
// and height, laid out after the player's aircraft records. Header only, so
// the tests of the real DLL can use it too.
#pragma once

#include <cstdint>

#include "host/addresses.h"
#include "host/memory.h"
#include "support/player_aircraft.h"

constexpr HostAddr kMotionContext = kPlayerRecordsEnd;
constexpr HostAddr kBodyState = kPlayerRecordsEnd + 0x100;
constexpr HostAddr kMotionFrame = kPlayerRecordsEnd + 0x200;
constexpr HostAddr kMotionRecordsEnd = kPlayerRecordsEnd + 0x400;

inline void layOutBody() { hostWrite<HostAddr>(kMotionContext + kMotionBodyState, kBodyState); }

inline void setBody(float x, float y, float verticalAccel) {
    hostWrite<float>(kBodyState + kBodyX, x);
    hostWrite<float>(kBodyState + kBodyY, y);
    hostWrite<float>(kBodyState + kBodyVerticalAccel, verticalAccel);
}
inline float bodyX() { return hostRead<float>(kBodyState + kBodyX); }
inline float bodyY() { return hostRead<float>(kBodyState + kBodyY); }
inline float bodyVerticalAccel() { return hostRead<float>(kBodyState + kBodyVerticalAccel); }

inline void setMotionFrame(float timeStep, float height) {
    hostWrite<float>(kMotionFrame + kFrameTimeStep, timeStep);
    hostWrite<float>(kMotionFrame + kFrameHeight, height);
}

// Wind settings in knots become feet per second at 6076 feet per nautical mile.
constexpr double kFeetPerSecondPerKnot = 6076.0 / 3600.0;
