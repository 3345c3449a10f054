// The patch groups that start-up installs, in its order.
#pragma once

#include "host/memory.h"

// Always installed.
void installAircraftHook();
void installMotionHook();
void installMixtureKeyHooks();
void installThrottleHook();
void installMaxPowerKey();

// Installed when their setting asks for it.
void installInfoLinePatch();
void installUnjamHook();
void installRearmTimePatch(float rearmSeconds);
void installRearmPatch();
void installLandingPatch();
void installFileRouting();
void installCampaignStartPatches();
void installExtraSquadronPatches();
void installFrontGunPatches();

// What the host's import slots of FindFirstFileA and CreateFileA held when
// installFileRouting wrote them (0 when it did not read them).
extern HostAddr findFirstFileSlotHeld;
extern HostAddr createFileSlotHeld;
