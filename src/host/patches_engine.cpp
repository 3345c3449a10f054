// The always-installed patch groups: they connect the engine controls and the
// flight step hook to the host's code. Each stub loads a handler's address
// into EAX and calls it ("B8 [handler] FF D0"); the one-byte pushes before it
// are the handler's stdcall arguments, the last pushed being the first.
#include "core/exports.h"
#include "host/patch_bytes.h"
#include "host/patch_groups.h"
#include "host/patch_writer.h"

namespace {

// Creation of the player's aircraft; the host goes on at 0x491FE4 with the
// handler's result in EAX.
constexpr HostPatch kAircraftCreation =
    hostPatch(0x491FD9, 11, "B8 [inPlayersAircraftCtor] FF D0 90 90 90 90");

// The linear-motion step: push esp (the frame as it was), push esi (the
// motionContext), call; the host goes on at 0x4068D2.
constexpr HostPatch kMotionStep =
    hostPatch(0x4068C2, 16, "54 56 B8 [updateLinearMotion] FF D0 90 90 90 90 90 90 90");

// The two mixture keys, each leaving through the command handler's common
// exit at 0x403865 (jmp rel32, jmp rel8).
constexpr HostPatch kDecreaseMixtureKey =
    hostPatch(0x4037D6, 17, "B8 [decreaseFuelMix] FF D0 E9 83 00 00 00 90 90 90 90 90");
constexpr HostPatch kIncreaseMixtureKey =
    hostPatch(0x403808, 11, "B8 [increaseFuelMix] FF D0 EB 54 90 90");

// A throttle-axis event: push esi (the inputEvent), call, jmp 0x4936CA past
// the host's own handling.
constexpr HostPatch kThrottleEvent =
    hostPatch(0x49368A, 14, "56 B8 [changeThrottleEvent] FF D0 EB 36 90 90 90 90");

// Max power: a complete command handler in the cave, then the two host
// calls that register it for command 0xFF100102 (push 1; mov edx, cave;
// mov ecx, 0xFF100102; call 0x44E860; jmp 0x417916) and bind an input to
// that command (push 0; mov edx, 0x84; push 0xFF100102; mov ecx, 0x1006000;
// push 0x30; call 0x49FED0).
constexpr HostPatch kMaxPowerCave = hostPatch(0x564E20, 8, "B8 [engageMaxPower] FF D0 C3");
constexpr HostPatch kMaxPowerCommand =
    hostPatch(0x4178C7, 19, "6A 01 BA 20 4E 56 00 B9 02 01 10 FF E8 88 6F 03 00 EB 3C");
constexpr HostPatch kMaxPowerInput =
    hostPatch(0x46F77F, 24, "6A 00 BA 84 00 00 00 68 02 01 10 FF B9 00 60 00 01 6A 30 E8 39 07 03 00");

void writePatch(const HostPatch& patch, HostAddr address = 0) {
    const PatchBytes bytes = withAddress(patch.code, address);
    writeHostBytes(patch.site, bytes.bytes, bytes.length);
}

}  // namespace

void installAircraftHook() { writePatch(kAircraftCreation, moduleAddress(&inPlayersAircraftCtor)); }

void installMotionHook() { writePatch(kMotionStep, moduleAddress(&updateLinearMotion)); }

void installMixtureKeyHooks() {
    writePatch(kDecreaseMixtureKey, moduleAddress(&decreaseFuelMix));
    writePatch(kIncreaseMixtureKey, moduleAddress(&increaseFuelMix));
}

void installThrottleHook() { writePatch(kThrottleEvent, moduleAddress(&changeThrottleEvent)); }

// The cave goes in before the patches that reach it.
void installMaxPowerKey() {
    writePatch(kMaxPowerCave, moduleAddress(&engageMaxPower));
    writePatch(kMaxPowerCommand);
    writePatch(kMaxPowerInput);
}
