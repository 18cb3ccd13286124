// Monthly statistics of the generated (adjusted) days over all simulated years.
#ifndef WEATHER_GENERATED_STATS_H_
#define WEATHER_GENERATED_STATS_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "daily_generator.h"

namespace weather {

// The statistics of each calendar month, computed by GeneratedStats::Finish.
// Every value is finite.
struct FinalStats {
  MonthTable mean_max{};  // TMX: mean of the daily maximum
  MonthTable sd_max{};    // SDMX / SDTX
  MonthTable mean_min{};  // TMN
  MonthTable sd_min{};    // SDMN / SDTN
  MonthTable prcp{};      // mean precipitation of the month per year
  MonthTable sdrf{};      // SD of the daily rain on wet days
  MonthTable skrf{};      // skew coefficient of the daily rain on wet days
  MonthTable pw_d{};      // probability of a wet day after a dry day
  MonthTable pw_w{};      // probability of a wet day after a wet day
  MonthTable dayp{};      // mean number of wet days of the month per year
  // One line per statistic that had no defined value and was written as 0
  // (for standard error; without line end).
  std::vector<std::string> warnings;
};

// Accumulators of the generated statistics. The previous-day wet flag lives
// for the whole run; Clear leaves it alone.
class GeneratedStats {
 public:
  // Sets all accumulators to 0.
  void Clear();
  // At each month end, before the adjustment.  REQUIRES: 1 <= month <= 12.
  void CountMonthLength(int32_t month, int32_t month_length);
  // For each adjusted day: its final maximum, minimum and rain (0 when dry).
  void RecordAdjustedDay(int32_t month, float daily_max, float daily_min,
                         float daily_rain);
  // After a month's days: the month's adjusted sums.
  void AddMonthSums(int32_t month, float max_sum, float min_sum,
                    float rain_sum);
  // The statistics over `record_years` simulated years.
  // REQUIRES: record_years >= 1 and every month counted at least once.
  FinalStats Finish(int32_t record_years) const;

 private:
  MonthTable month_days_{}, max_sum_{}, min_sum_{}, rain_sum_{};
  MonthTable max_square_sum_{}, min_square_sum_{};
  MonthTable rain_square_sum_{}, rain_cube_sum_{}, wet_days_{};
  std::array<int32_t, 12> wet_after_dry_{}, wet_after_wet_{};
  int32_t previous_day_wet_ = 0;
};

}  // namespace weather

#endif  // WEATHER_GENERATED_STATS_H_
