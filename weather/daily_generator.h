// One day of generated weather: wet/dry chain and rain amount, temperature
// residuals, and the day's maximum and minimum temperature.
#ifndef WEATHER_DAILY_GENERATOR_H_
#define WEATHER_DAILY_GENERATOR_H_

#include <array>
#include <cstdint>

#include "random_stream.h"

namespace weather {

// A month-indexed table: element month - 1.
using MonthTable = std::array<float, 12>;
// The current month's days: element day_of_month - 1.
using DayTable = std::array<float, 31>;
// Residuals of the maximum (element 0) and of the minimum (element 1).
using ResidualPair = std::array<float, 2>;

// The monthly parameters the generator reads (filled by the main routine).
struct GeneratorParams {
  // [0]: P(wet | previous decision dry), [1]: P(wet | previous decision wet).
  std::array<MonthTable, 2> wet_probability{};
  MonthTable rain_per_wet_day{};
  MonthTable wet_fraction{};
  MonthTable mean_max{};     // monthly mean maximum temperature
  MonthTable mean_min{};     // monthly mean minimum temperature
  MonthTable spread_max{};   // temperature spread of the daily maximum
  MonthTable spread_min{};   // temperature spread of the daily minimum
};

// The largest factor by which WRWD multiplies the rain per wet day: a
// uniform is at least 2^-31, so a = -ln v <= 31 ln 2 = 21.4876 and
// a^1.3 <= 53.9316 (before the product is rounded to single precision).
double MaxRainFactor();

// The generator's private state, which lives for the whole run: the wet/dry
// state of the chain and the previous residual pair.
class DailyGenerator {
 public:
  // Decides whether day `day` of month `month` is wet and sets its rain
  // (0.0 when dry). Draws one uniform of stream streams[0], and one of
  // streams[2] on a wet decision.
  // REQUIRES: 1 <= day <= 31, 1 <= month <= 12.
  void WRWD(const GeneratorParams& params, DayTable& daily_rain,
            const StreamNumbers& streams, SeedArray& seeds, int32_t day,
            int32_t month);

  // Draws the day's residual pair and sets the day mean maximum (lower on a
  // wet day, i.e. daily_rain[day - 1] > 0). Reads and replaces
  // `carried_uniform`; draws three uniforms of stream streams[1].
  void WGN(const GeneratorParams& params, const DayTable& daily_rain,
           ResidualPair& residuals, float& day_mean_max,
           float& carried_uniform, const StreamNumbers& streams,
           SeedArray& seeds, int32_t month, int32_t day);

  // Sets the day's maximum and minimum temperature from the residuals; a
  // minimum above the maximum is pulled below it.
  static void WTAIR(const GeneratorParams& params, DayTable& daily_min,
                    DayTable& daily_max, const ResidualPair& residuals,
                    float day_mean_max, int32_t month, int32_t day);

  // False when no uniform can ever make a decision of month `month` wet
  // from the chain's present state: it is dry, and the month's wet-after-dry
  // probability plus the wet margin lies below 0, below every t = 1 - u, so
  // the chain stays dry for good.
  bool CanTurnWet(const GeneratorParams& params, int32_t month) const;

  // 1 after a dry decision (and at the start of a run), 2 after a wet one.
  int32_t wet_dry_state() const { return wet_dry_state_; }
  const ResidualPair& previous_residuals() const { return previous_residuals_; }

 private:
  int32_t wet_dry_state_ = 1;
  ResidualPair previous_residuals_ = {0.0f, 0.0f};
};

}  // namespace weather

#endif  // WEATHER_DAILY_GENERATOR_H_
