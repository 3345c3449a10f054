// Internal steps of the engine controls (the exported hooks are in core/exports.h).
#pragma once

// Max power off again; run by the motion step while hostModeFlag is nonzero.
void releaseMaxPower();

// The mixture follow-up of engine types 4 and 5 around an air-lever change.
void captureMixtureOffset();
void followAirLever();
