#include "engine/atmosphere.h"

#include <atomic>
#include <bit>
#include <cmath>

#if defined(__i386__)
#include <emmintrin.h>
#endif

#include "core/exports.h"
#include "core/state.h"
#include "host/addresses.h"
#include "platform/hook_slot.h"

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

namespace {

// The last ratio worked out by densityRatioAtAltitude(), in two words that
// each hold the altitude's float bits in the low half and one half of the
// ratio's bits in the high half. The host steps every body with the player's
// altitude unchanged, so nearly every call asks the altitude asked just
// before. Once the sea level is set the ratio is a pure function of the
// altitude: two writes of one key write the same halves, so a reader that
// finds its key in both words holds the right value whichever writes the
// halves came from, without a lock. Two different keys match no altitude.
constexpr std::uint64_t kNoLowKey = 0;
constexpr std::uint64_t kNoHighKey = 1;
constinit std::atomic<std::uint64_t> rememberedRatioLow{kNoLowKey};
constinit std::atomic<std::uint64_t> rememberedRatioHigh{kNoHighKey};

}  // namespace

void forgetDensityRatio() {
    rememberedRatioLow.store(kNoLowKey, std::memory_order_relaxed);
    rememberedRatioHigh.store(kNoHighKey, std::memory_order_relaxed);
}

// The sea-level density changes only with the sea level, so the motion step
// divides by the float kept here rather than working it out at every call.
void setSeaLevel(float temperatureCelsius, float pressurePascal) {
    seaLevelTemperature = temperatureCelsius;
    seaLevelPressure = pressurePascal;
    seaLevelDensity = static_cast<float>(airDensity(temperatureCelsius, pressurePascal));
    forgetDensityRatio();
}

double densityRatio(double altitudeFt) {
    const float density = static_cast<float>(airDensity(outsideTemperature(altitudeFt), pressureAt(altitudeFt)));
    return d(density) / d(seaLevelDensity);
}

#if defined(__i386__)
namespace {

// In the DLL the words are put together and taken apart in SSE registers: a
// 64-bit integer in a 32-bit build passes through two general registers and the
// stack, where a wide load of two narrow stores waits for both.
__m128i loadWord(const std::atomic<std::uint64_t>& word) {
    return _mm_set_epi64x(0, static_cast<long long>(word.load(std::memory_order_relaxed)));
}

void storeWord(std::atomic<std::uint64_t>& word, __m128i lowQuad) {
    std::uint64_t bits;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&bits), lowQuad);
    word.store(bits, std::memory_order_relaxed);
}

__m128i keyOf(float altitudeFt) { return _mm_castps_si128(_mm_set1_ps(altitudeFt)); }

// The miss, kept out of line so that the hit inlines into the engine routines.
// The ratio comes back in an SSE register: a double result of a 32-bit
// function would come through the x87 stack and memory.
__attribute__((noinline)) __m128d rememberDensityRatio(float altitudeFt) {
    const __m128d ratio = _mm_set_sd(densityRatio(altitudeFt));
    // key, low half, key, high half: the low word, then the high word.
    const __m128i words = _mm_unpacklo_epi32(keyOf(altitudeFt), _mm_castpd_si128(ratio));
    storeWord(rememberedRatioLow, words);
    storeWord(rememberedRatioHigh, _mm_unpackhi_epi64(words, words));
    return ratio;
}

}  // namespace

double densityRatioAtAltitude(float altitudeFt) {
    // key, key, low half, high half
    const __m128i words = _mm_unpacklo_epi32(loadWord(rememberedRatioLow), loadWord(rememberedRatioHigh));
    const __m128i keysMatch = _mm_cmpeq_epi32(words, keyOf(altitudeFt));
    const __m128d ratio = (_mm_movemask_epi8(keysMatch) & 0xFF) == 0xFF
                              ? _mm_castsi128_pd(_mm_unpackhi_epi64(words, words))
                              : rememberDensityRatio(altitudeFt);
    return _mm_cvtsd_f64(ratio);
}

#else
// With 64-bit registers (the native build) the words are put together as integers.
double densityRatioAtAltitude(float altitudeFt) {
    constexpr std::uint64_t kKeyBits = 0xFFFFFFFFu;
    const std::uint64_t key = std::bit_cast<std::uint32_t>(altitudeFt);
    const std::uint64_t low = rememberedRatioLow.load(std::memory_order_relaxed);
    const std::uint64_t high = rememberedRatioHigh.load(std::memory_order_relaxed);
    if ((low & kKeyBits) == key && (high & kKeyBits) == key)
        return std::bit_cast<double>((high & ~kKeyBits) | (low >> 32));
    const double ratio = densityRatio(altitudeFt);
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(ratio);
    rememberedRatioLow.store(key | (bits << 32), std::memory_order_relaxed);
    rememberedRatioHigh.store(key | (bits & ~kKeyBits), std::memory_order_relaxed);
    return ratio;
}
#endif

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

std::uint32_t TAMRIX_ECX_CALL computeAirDensity(HostAddr flightState) {
    noteHookEntered(Hook::AirDensity);
    return airDensityOfRecord(flightState);
}
