// The patch groups that start-up installs, in its order.
#pragma once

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
