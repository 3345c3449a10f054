/*
 * Maps a thread's hook slot value to the names the crash report prints.
 */
#include "core/hook_trace.h"

namespace {

// Indexed by the Hook value, so the rows must keep the enum's order: MaxPower is 4 and finds
// "max-power key".
constexpr HookNames kNames[] = {
    {nullptr, nullptr},
    {"aircraft hook", "inPlayersAircraftCtor"},
    {"motion hook", "updateLinearMotion"},
    {"throttle hook", "changeThrottleEvent"},
    {"max-power key", "engageMaxPower"},
    {"mixture keys", "decreaseFuelMix"},
    {"mixture keys", "increaseFuelMix"},
    {"jam clearing", "shouldUnjam"},
    {"info line", "displayInfo"},
    {"air density", "computeAirDensity"},
    {"file routing", "RoutedCreateFileA"},
    {"file routing", "RoutedFindFirstFileA"},
};

}  // namespace

const HookNames* hookNames(std::uint32_t slotValue) {
    if (slotValue == 0 || slotValue >= sizeof kNames / sizeof kNames[0]) return nullptr;
    return &kNames[slotValue];
}
