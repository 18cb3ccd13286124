// The three seeded uniform random streams and the normal deviate built on them.
#ifndef WEATHER_RANDOM_STREAM_H_
#define WEATHER_RANDOM_STREAM_H_

#include <array>
#include <cstdint>

namespace weather {

// States of random streams 1, 2, 3 (element stream - 1).
using SeedArray = std::array<int32_t, 3>;
// The stream of the wet/dry decision, of the normal deviates and of the rain
// amounts, in that order; callers pick a stream through this table.
using StreamNumbers = std::array<int32_t, 3>;

constexpr SeedArray kInitialSeeds = {748932582, 1985072130, 1631331038};
constexpr StreamNumbers kStreamNumbers = {1, 2, 3};

// Advances the seed of `stream` by one step of x = 16807 x mod (2^31 - 1) and
// returns the new uniform in (0, 1]. The other two seeds are untouched.
// REQUIRES: 1 <= stream <= 3, seeds[stream - 1] in 1..2147483646.
float AUNIF(SeedArray& seeds, int32_t stream);

// Standard normal deviate from two uniforms (cosine branch of Box-Muller):
// `u1` feeds the logarithm, `u2` the cosine.
// REQUIRES: u1, u2 in (0, 1].
float ADSTN(float u1, float u2);

}  // namespace weather

#endif  // WEATHER_RANDOM_STREAM_H_
