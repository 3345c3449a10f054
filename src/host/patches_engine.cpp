// The always-installed patch groups.
#include "host/patch_groups.h"

void installAircraftHook() {}
void installMotionHook() {}
void installMixtureKeyHooks() {}
void installThrottleHook() {}
void installMaxPowerKey() {}
