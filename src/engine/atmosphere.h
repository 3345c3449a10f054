// The model of the air: temperature and pressure falling linearly from the
// sea-level settings, density from the gas law, the ideal-mixture mapping.
#pragma once

#include <cstdint>

#include "host/memory.h"

double temperatureAtAltitude(double seaLevelTemp, double altitudeFt);   // degrees Celsius, unrounded
double pressureAtAltitude(double seaLevelPressure, double altitudeFt);  // pascal, unrounded
double airDensity(double temperature, double pressure);                 // slugs per cubic foot, unrounded

// The outside air as the pilot is shown it, from the sea-level settings: the
// temperature (degrees Celsius) at the altitude capped at 35000 feet, and the
// pressure (mmHg) at the true altitude, each rounded to a float.
float outsideTemperature(double altitudeFt);
float outsidePressureMmHg(double altitudeFt);

// Sets seaLevelTemperature and seaLevelPressure, and seaLevelDensity from
// them, and forgets the ratio densityRatioAtAltitude() remembers. Start-up
// calls it; so must anything else that changes the sea level.
void setSeaLevel(float temperatureCelsius, float pressurePascal);

// Forgets the remembered ratio, for what puts the sea level back without
// setSeaLevel() (restoreLoadState()).
void forgetDensityRatio();

// Density at the altitude over density at sea level, from the sea-level
// settings (the sea-level density as setSeaLevel() left it).
double densityRatio(double altitudeFt);

// densityRatio(altitudeFt), to the bit, remembered for the last altitude
// asked: the engine routines ask it at every motion step, mostly for the
// same altitude. Safe from any thread without a lock.
double densityRatioAtAltitude(float altitudeFt);

// Whether a sea-level temperature leaves the absolute temperature positive at
// every altitude (the coldest is that of 35000 feet and above).
bool seaLevelTemperatureUsable(float celsius);

// (x - 5) * 0.4 + 2.5, rounded to a float.
float idealMixtureFor(double airFigure);

// The inverse: the air figure whose ideal mixture is the given one, (m - 2.5) / 0.4 + 5.
float airFigureForMixture(float mixture);

// The logic behind computeAirDensity: the density's float bits; writes the
// record's Mach number.
std::uint32_t airDensityOfRecord(HostAddr flightState);
