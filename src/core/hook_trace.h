// The last hook the module entered on each thread, for the crash report in
// Tamrix.log: one store at the hook's start into a slot of the thread's own
// (platform/hook_slot.h), nothing read, no lock, no allocation.
#pragma once

#include <cstdint>

enum class Hook : std::uint32_t {
    None,
    AircraftCreation,
    Motion,
    Throttle,
    MaxPower,
    MixtureLeaner,
    MixtureRicher,
    Unjam,
    InfoLine,
    AirDensity,
    RoutedOpen,
    RoutedSearch,
};

struct HookNames {
    const char* hook;      // in a player's words, as the report's patch groups are named
    const char* function;  // the module's function the host calls
};

// The names of a hook's value as the slot held it; null for none or a value
// that is no hook.
const HookNames* hookNames(std::uint32_t slotValue);
