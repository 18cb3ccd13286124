// Seeded uniform random streams and normal deviates.
#include "random_stream.h"

#include <cmath>

namespace weather {
namespace {

constexpr int32_t kMultiplier = 16807;
constexpr int32_t kModulus = 2147483647;                // 2^31 - 1
constexpr int32_t kQuotient = kModulus / kMultiplier;   // 127773
constexpr int32_t kRemainder = kModulus % kMultiplier;  // 2836
static_assert(kQuotient == 127773 && kRemainder == 2836);

// The scale from a seed to a uniform: the decimal as written, neither
// 1 / (2^31 - 1) nor 2^-31. The last digits of every uniform depend on it.
constexpr double kSeedScale = 4.656612875e-10;

// 2 pi as the single-precision constant 6.283185, widened to double.
constexpr double kTwoPi = static_cast<double>(6.283185f);

}  // namespace

float AUNIF(SeedArray& seeds, int32_t stream) {
  int32_t& seed = seeds[stream - 1];
  // One step of x = 16807 x mod (2^31 - 1), split (Schrage) so that no
  // product leaves 32 bits: 16807 x (seed mod q) - r x (seed div q).
  const int32_t k = seed / kQuotient;
  seed = kMultiplier * (seed - kQuotient * k) - kRemainder * k;
  if (seed < 0) seed += kModulus;
  // Smallest result 2^-31 (seed 1): no underflow can arise.
  return static_cast<float>(static_cast<double>(seed) * kSeedScale);
}

float ADSTN(float u1, float u2) {
  // u1 >= 2^-31, so the logarithm is finite and the root's argument >= 0;
  // the magnitude never drops below about 1e-12: no underflow.
  const double n = std::sqrt(-2.0 * std::log(static_cast<double>(u1))) *
                   std::cos(kTwoPi * static_cast<double>(u2));
  return static_cast<float>(n);
}

}  // namespace weather
