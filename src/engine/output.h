// The engine output routines, and the dispatch by engine_type that the motion
// step and the throttle hook share.
#pragma once

void updateRotaryFixedAir();     // types 1 and 2
void updateRotaryWithAir();      // type 3
void updateStationaryWithAir();  // types 4 and 5

// mixtureDiff = |fuel_mix - ideal mixture of airFigure x the density ratio at
// player_altitude|.
void updateMixtureError(double airFigure);

// Runs the routine of engine_type; nothing for type 0 or above 5.
void updateEngineForType();
