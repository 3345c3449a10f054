#include "engine/atmosphere.h"

#include <bit>
#include <cmath>

#include "core/exports.h"
#include "core/state.h"
#include "host/addresses.h"

namespace {

// Single-precision model constants, widened where they are used; only the
// factor of the speed of sound is a double.
constexpr float kLapsePerMetre = 0.006f;          // degrees per metre
constexpr float kMetresPerFoot = 0.3048f;
constexpr float kPressureDropPerMetre = 6.932744f; // pascal per metre
constexpr float kCelsiusToKelvin = 273.15f;
constexpr float kGasConstant = 287.05f;            // J/(kg K)
constexpr float kKgM3ToSlugFt3 = 0.00194f;
constexpr float kIsothermalAbove = 35000.0f;       // feet
constexpr float kKelvinToRankine = 1.8f;
constexpr double kSoundSpeedFactor = 2402.82;      // ft^2/(s^2 degR)
constexpr float kPascalPerMmHg = 133.322f;

constexpr double d(float value) { return static_cast<double>(value); }

// The temperature stops falling above 35000 feet; the pressure does not.
double temperatureAltitude(double altitudeFt) {
    return altitudeFt > d(kIsothermalAbove) ? d(kIsothermalAbove) : altitudeFt;
}

// The pressure at the altitude from the sea-level setting, rounded to a
// float as it is kept.
float pressureAt(double altitudeFt) {
    return static_cast<float>(pressureAtAltitude(d(seaLevelPressure), altitudeFt));
}

}  // namespace

float outsideTemperature(double altitudeFt) {
    return static_cast<float>(temperatureAtAltitude(d(seaLevelTemperature), temperatureAltitude(altitudeFt)));
}

// The quotient is formed on the unrounded pressure.
float outsidePressureMmHg(double altitudeFt) {
    return static_cast<float>(pressureAtAltitude(d(seaLevelPressure), altitudeFt) / d(kPascalPerMmHg));
}

double temperatureAtAltitude(double seaLevelTemp, double altitudeFt) {
    return seaLevelTemp - (d(kLapsePerMetre) * altitudeFt) * d(kMetresPerFoot);
}

double pressureAtAltitude(double seaLevelPressureValue, double altitudeFt) {
    return seaLevelPressureValue - (d(kPressureDropPerMetre) * altitudeFt) * d(kMetresPerFoot);
}

double airDensity(double temperature, double pressure) {
    return pressure / ((temperature + d(kCelsiusToKelvin)) * d(kGasConstant)) * d(kKgM3ToSlugFt3);
}

// The sea-level density changes only with the sea level, so the motion step
// divides by the float kept here rather than working it out at every call.
void setSeaLevel(float temperatureCelsius, float pressurePascal) {
    seaLevelTemperature = temperatureCelsius;
    seaLevelPressure = pressurePascal;
    seaLevelDensity = static_cast<float>(airDensity(temperatureCelsius, pressurePascal));
}

double densityRatio(double altitudeFt) {
    const float density = static_cast<float>(airDensity(outsideTemperature(altitudeFt), pressureAt(altitudeFt)));
    return d(density) / d(seaLevelDensity);
}

bool seaLevelTemperatureUsable(float celsius) {
    const float coldest = static_cast<float>(temperatureAtAltitude(d(celsius), d(kIsothermalAbove)));
    return d(coldest) + d(kCelsiusToKelvin) > 0.0;
}

float idealMixtureFor(double airFigure) {
    return static_cast<float>((airFigure - 5.0) * d(0.4f) + 2.5);
}

float airFigureForMixture(float mixture) { return static_cast<float>((d(mixture) - 2.5) / d(0.4f) + 5.0); }

std::uint32_t airDensityOfRecord(HostAddr flightState) {
    const double altitude = hostRead<float>(flightState + kFlightAltitude);
    const double velocity = hostRead<float>(flightState + kFlightVelocity);
    const float temperature = outsideTemperature(altitude);
    const float density = static_cast<float>(airDensity(temperature, pressureAt(altitude)));
    const float rankine = static_cast<float>((d(temperature) + d(kCelsiusToKelvin)) * d(kKelvinToRankine));
    const double speedOfSound = std::sqrt(d(rankine) * kSoundSpeedFactor);
    hostWrite<float>(flightState + kFlightMach, static_cast<float>(velocity / speedOfSound));
    return std::bit_cast<std::uint32_t>(density);
}

std::uint32_t TAMRIX_ECX_CALL computeAirDensity(HostAddr flightState) { return airDensityOfRecord(flightState); }
