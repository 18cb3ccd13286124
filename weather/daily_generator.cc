// One day of generated weather.
#include "daily_generator.h"

#include <cmath>

#include "float_store.h"

namespace weather {
namespace {

// Every constant is the single-precision value of its decimal, widened to
// double where a formula uses it.
constexpr double kWetMargin = static_cast<double>(0.001f);
constexpr double kRainExponent = static_cast<double>(1.3f);  // 1.2999999523...
constexpr double kHalf = static_cast<double>(0.5f);
constexpr double kMinimumFactor = static_cast<double>(0.2f);

// Innovation (row = residual, column = deviate z1, z2) and persistence
// (row = residual, column = previous residual p1, p2) matrices.
constexpr float kInnovation[2][2] = {{0.767f, 0.0f}, {0.304f, 0.692f}};
constexpr float kPersistence[2][2] = {{0.594f, 0.076f}, {0.454f, 0.261f}};

double D(float value) { return static_cast<double>(value); }

// The wet decision: a day turns wet when p + 0.001 reaches t = 1 - u, the
// sum compared in double, not rounded to float first.
bool TurnsWet(float p, double t) { return D(p) + kWetMargin >= t; }

}  // namespace

double MaxRainFactor() {
  constexpr double kSmallestUniform = 0x1p-31;  // AUNIF of seed 1
  return std::pow(-std::log(kSmallestUniform), kRainExponent);
}

void DailyGenerator::WRWD(const GeneratorParams& params, DayTable& daily_rain,
                          const StreamNumbers& streams, SeedArray& seeds,
                          int32_t day, int32_t month) {
  const float u = AUNIF(seeds, streams[0]);
  // t is 0 or at least 2^-24: no underflow.
  const float t = static_cast<float>(1.0 - D(u));
  const float p = params.wet_probability[wet_dry_state_ - 1][month - 1];
  if (TurnsWet(p, D(t))) {
    const float v = AUNIF(seeds, streams[2]);
    const double a = -std::log(D(v));  // v = 1.0 gives 0: a wet day of 0.0
    daily_rain[day - 1] = StoreFloat(std::pow(a, kRainExponent) *
                                     D(params.rain_per_wet_day[month - 1]));
    wet_dry_state_ = 2;
  } else {
    daily_rain[day - 1] = 0.0f;
    wet_dry_state_ = 1;
  }
}

bool DailyGenerator::CanTurnWet(const GeneratorParams& params,
                                int32_t month) const {
  // The smallest t is 0 (u = 1.0); a wet state may still turn dry and wet.
  return wet_dry_state_ != 1 || TurnsWet(params.wet_probability[0][month - 1], 0.0);
}

void DailyGenerator::WGN(const GeneratorParams& params,
                         const DayTable& daily_rain, ResidualPair& residuals,
                         float& day_mean_max, float& carried_uniform,
                         const StreamNumbers& streams, SeedArray& seeds,
                         int32_t month, int32_t day) {
  const float mean_max = params.mean_max[month - 1];
  const float half_range =
      StoreFloat((D(mean_max) - D(params.mean_min[month - 1])) * kHalf);
  day_mean_max = StoreFloat(
      D(half_range) * D(params.wet_fraction[month - 1]) + D(mean_max));
  if (daily_rain[day - 1] > 0.0f) {
    day_mean_max = StoreFloat(D(day_mean_max) - D(half_range));
  }

  // u1 serves in the cosine of z1 and the logarithm of z2; u3 is carried
  // into the logarithm of the next day's z1.
  const float u1 = AUNIF(seeds, streams[1]);
  const float u2 = AUNIF(seeds, streams[1]);
  const float u3 = AUNIF(seeds, streams[1]);
  const float z[2] = {ADSTN(carried_uniform, u1), ADSTN(u1, u2)};
  carried_uniform = u3;

  // Both residuals build on the previous pair, never on the new residual 1.
  const ResidualPair& p = previous_residuals_;
  ResidualPair next;
  for (int i = 0; i < 2; ++i) {
    float e = StoreFloat(D(kInnovation[i][0]) * D(z[0]));
    e = StoreFloat(D(kInnovation[i][1]) * D(z[1]) + D(e));
    float q = StoreFloat(D(kPersistence[i][0]) * D(p[0]));
    q = StoreFloat(D(kPersistence[i][1]) * D(p[1]) + D(q));
    next[i] = StoreFloat(D(e) + D(q));
  }
  residuals = next;
  previous_residuals_ = next;
}

void DailyGenerator::WTAIR(const GeneratorParams& params, DayTable& daily_min,
                           DayTable& daily_max, const ResidualPair& residuals,
                           float day_mean_max, int32_t month, int32_t day) {
  const float max = StoreFloat(D(params.spread_max[month - 1]) *
                                   D(residuals[0]) + D(day_mean_max));
  float min = StoreFloat(D(params.spread_min[month - 1]) * D(residuals[1]) +
                         D(params.mean_min[month - 1]));
  if (min > max) {
    // 0.8 x a positive maximum, 1.2 x a negative one: min <= max again.
    min = StoreFloat(D(max) - kMinimumFactor * std::fabs(D(max)));
  }
  daily_max[day - 1] = max;
  daily_min[day - 1] = min;
}

}  // namespace weather
