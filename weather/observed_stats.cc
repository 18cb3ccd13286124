// Monthly statistics of the observed station records.
#include "observed_stats.h"

#include <string>

#include "failure_report.h"
#include "float_store.h"

namespace weather {
namespace {

// Single-precision constants, widened to double where a formula uses them.
constexpr double kSpreadFromExtremes = 0.33f;
constexpr double kDefaultMaxBase = 5.8f, kDefaultMaxSlope = 0.09f;
constexpr double kDefaultMinBase = 5.2f, kDefaultMinSlope = 0.13f;
// Lower bound for the default spreads only. Spreads taken from the extremes are never floored.
constexpr float kSpreadFloor = 0.5f;
// kWetMargin keeps the wet-after-dry probability above zero in a month with no wet days.
// kWetAfterDryShare also fixes the gap between the two probability rows at 1 - 0.75 = 0.25.
constexpr double kWetMargin = 0.0001f, kWetAfterDryShare = 0.75f;
constexpr double kOne = 1.0f;
// Keeps the divisor of the rain per wet day nonzero. With no wet days the rain per wet day is the
// mean precipitation / 0.01.
constexpr double kRainMargin = 0.01f;

// The message names the limit and the record that broke it, e.g. "more than 150 records (record
// 151)". Fail throws the Failure the header documents for this code.
void FailTooManyRecords(const InputFile& file) {
  file.Fail(kTooManyRecords,
            "array bounds exceeded, more than " +
                std::to_string(kMaxRecordYears) + " records (record " +
                std::to_string(kMaxRecordYears + 1) + ")");
}

// Reads record `n` (1-based) of a yearly file into `row`; false at the end
// of the file. A record beyond the tables is a failure once it is complete.
bool ReadYearRecord(InputFile& file, int32_t n, int32_t* year,
                    MonthTable* row) {
  // Past the last row of the tables, the record goes into a scratch table so that nothing is
  // written beyond the arrays. Only a complete extra record fails; one cut short by the end of the
  // file just ends the reading.
  if (n > kMaxRecordYears) {
    MonthTable scratch{};
    if (file.ReadRecord(year, scratch)) FailTooManyRecords(file);
    return false;
  }
  // Within the limit the record is read straight into the caller's row for year n.
  return file.ReadRecord(year, *row);
}

}  // namespace

void EstimateTemperatures(InputFile& ext, InputFile& tmx, InputFile& tmn,
                          int32_t* year, ObservedTables* observed,
                          GeneratorParams* params) {
  MonthTable extreme_max{}, extreme_min{};
  // The first .EXT record holds the 12 extreme maxima, the second the 12 extreme minima. Neither
  // has a year field, hence no year pointer.
  ext.ReadRequired(nullptr, extreme_max);
  ext.ReadRequired(nullptr, extreme_min);

  // Per month, the number of record years in which both temperatures are present. This is the
  // divisor of both means.
  std::array<int32_t, 12> valid_years{};
  MonthTable max_sum{}, min_sum{};
  for (int32_t n = 1;; ++n) {
    // .TMX drives the loop, and .TMN is read by position, not matched by year. A shorter .TMN
    // fails in ReadRequired, while extra .TMN records are never read.
    if (!ReadYearRecord(tmx, n, year, &observed->max[n - 1])) break;
    tmn.ReadRequired(year, observed->min[n - 1]);
    const MonthTable& max = observed->max[n - 1];
    const MonthTable& min = observed->min[n - 1];
    for (int m = 0; m < 12; ++m) {
      // Only values strictly above 900 are missing, so 900 itself counts. A missing maximum or
      // minimum drops that month-year from both sums. The tables still keep the values as read.
      if (max[m] > kMissingMarker || min[m] > kMissingMarker) continue;
      // Each step adds in double and rounds back through StoreFloat, so the sums accumulate at
      // single precision.
      max_sum[m] = StoreFloat(double{max_sum[m]} + max[m]);
      min_sum[m] = StoreFloat(double{min_sum[m]} + min[m]);
      ++valid_years[m];
    }
  }

  for (int m = 0; m < 12; ++m) {
    // Fail throws, so the divisor below is never zero.
    if (valid_years[m] == 0) {
      tmx.Fail(kNoValue, "no record year with both temperatures of month " +
                             std::to_string(m + 1));
    }
    const double count = static_cast<float>(valid_years[m]);
    const float mean_max = StoreFloat(max_sum[m] / count);
    const float mean_min = StoreFloat(min_sum[m] / count);
    params->mean_max[m] = mean_max;
    params->mean_min[m] = mean_min;
    // If either extreme is missing, both spreads of the month fall back to the defaults.
    if (extreme_max[m] > kMissingMarker || extreme_min[m] > kMissingMarker) {
      float spread_max =
          StoreFloat(kDefaultMaxBase - kDefaultMaxSlope * mean_max);
      float spread_min =
          StoreFloat(kDefaultMinBase - kDefaultMinSlope * mean_min);
      if (spread_max < kSpreadFloor) spread_max = kSpreadFloor;
      if (spread_min < kSpreadFloor) spread_min = kSpreadFloor;
      params->spread_max[m] = spread_max;
      params->spread_min[m] = spread_min;
    } else {
      // No floor here: an extreme on the wrong side of the mean gives a
      // negative spread.
      params->spread_max[m] = StoreFloat(
          (double{extreme_max[m]} - mean_max) * kSpreadFromExtremes);
      // Example: extremes 40 and -20 with means 20 and 10 give (40 - 20) x 0.33 = 6.6 and (10 +
      // 20) x 0.33 = 9.9.
      params->spread_min[m] = StoreFloat(
          (double{mean_min} - extreme_min[m]) * kSpreadFromExtremes);
    }
  }
}

MonthTable ReadMeanWetDays(InputFile& wtd, int32_t* year) {
  // The record buffer outlives each read: a slash leaves the previous
  // record's values in the months it did not reach.
  MonthTable record{}, sum{};
  int32_t records = 0;
  while (wtd.ReadRecord(year, record)) {
    ++records;
    for (int m = 0; m < 12; ++m) {
      // No missing-value check: every value of every complete record enters the sum. A record cut
      // short by the end of the file ends the loop and is not counted.
      sum[m] = StoreFloat(double{sum[m]} + record[m]);
    }
  }
  // Fail throws here, so count below is at least 1.
  if (records == 0) wtd.Fail(kNoValue, "no record of wet days");
  MonthTable mean{};
  const double count = static_cast<float>(records);
  for (int m = 0; m < 12; ++m) mean[m] = StoreFloat(sum[m] / count);
  return mean;
}

void EstimatePrecipitation(InputFile& pcp, const MonthTable& mean_wet_days,
                           int32_t* year, ObservedTables* observed,
                           GeneratorParams* params) {
  MonthTable sum{};
  int32_t records = 0;
  for (int32_t n = 1;; ++n) {
    if (!ReadYearRecord(pcp, n, year, &observed->pcp[n - 1])) break;
    // Set only after a successful read, so it ends as the number of complete records.
    records = n;
    if (n == 1) observed->first_year = *year;
    float annual = 0.0f;
    for (int m = 0; m < 12; ++m) {
      const float value = observed->pcp[n - 1][m];
      sum[m] = StoreFloat(double{sum[m]} + value);
      // No missing-value check. The annual total is the plain sum of the 12 values, e.g. 30 + 20 +
      // 10 x 10 = 150.
      annual = StoreFloat(double{annual} + value);
    }
    observed->annual_pcp[n - 1] = annual;
  }
  observed->record_years = records;
  if (records == 0) pcp.Fail(kNoValue, "no record of precipitation");

  const double years = static_cast<float>(records);
  for (int m = 0; m < 12; ++m) {
    const float mean_pcp = StoreFloat(sum[m] / years);
    // Month length is the difference of consecutive cumulative-day entries, so index m + 1 reaches
    // 12 for December.
    const double days =
        static_cast<float>(kCumulativeDays[m + 1] - kCumulativeDays[m]);
    const double wet_days = mean_wet_days[m];
    // With 0 wet days in a 31-day month this is 0.0001 x 0.75 / 31. With 31 wet days it is 31.0001
    // x 0.75 / 31, just above 0.75.
    const float wet_after_dry =
        StoreFloat((wet_days + kWetMargin) * kWetAfterDryShare / days);
    params->wet_probability[0][m] = wet_after_dry;
    // Nothing clamps this row, so a month wet on every day gives a value above 1.
    params->wet_probability[1][m] =
        StoreFloat((kOne - kWetAfterDryShare) + wet_after_dry);
    params->rain_per_wet_day[m] = StoreFloat(mean_pcp / (wet_days + kRainMargin));
    // No margin here: 0 wet days give 0, and 29 wet days in a 29-day month give exactly 1.
    params->wet_fraction[m] = StoreFloat(wet_days / days);
  }
}

}  // namespace weather
