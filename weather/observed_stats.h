// Monthly statistics of the observed station records: temperature means and
// spreads, mean wet days, precipitation and the generator's wet probabilities.
#ifndef WEATHER_OBSERVED_STATS_H_
#define WEATHER_OBSERVED_STATS_H_

#include <array>
#include <cstdint>

#include "calendar.h"
#include "daily_generator.h"
#include "station_files.h"

namespace weather {

constexpr int kMaxRecordYears = 150;
constexpr float kMissingMarker = 900.0f;

// The station's yearly records: element [record year - 1][month - 1].
// Entries that no record fills hold 0.0.
struct ObservedTables {
  std::array<MonthTable, kMaxRecordYears> max{};  // .TMX
  std::array<MonthTable, kMaxRecordYears> min{};  // .TMN
  std::array<MonthTable, kMaxRecordYears> pcp{};  // .PCP
  std::array<float, kMaxRecordYears> annual_pcp{};
  int32_t record_years = 0;  // number of .PCP records
  int32_t first_year = 0;    // year of the first .PCP record
};

// The year fields of all yearly records are read into one `year`, which
// holds the year of the last record read: a slash before a record's year
// leaves it as it was, so the first .PCP record may take its year from the
// last .WTD record.

// Reads the 24 extremes of `ext` and the .TMX/.TMN records into `observed`
// and sets params->mean_max, mean_min, spread_max and spread_min. A monthly
// value above 900 is missing; a month of a record year counts only when its
// maximum and minimum are both present.
// Throws Failure: 24 when `ext` holds fewer than 24 values or `tmn` fewer
// records than `tmx`; 64 on a value that is not a number; 161 when `tmx`
// holds a 151st record; 65 (naming `tmx`) when a month has no record year
// with both temperatures present.
void EstimateTemperatures(InputFile& ext, InputFile& tmx, InputFile& tmn,
                          int32_t* year, ObservedTables* observed,
                          GeneratorParams* params);

// Reads every .WTD record and returns the mean wet days of each month.
// Throws Failure: 64 on a value that is not a number; 65 when `wtd` holds no
// complete record.
MonthTable ReadMeanWetDays(InputFile& wtd, int32_t* year);

// Reads the .PCP records into `observed` (tables, annual sums, record years,
// first year) and sets the wet probabilities, the rain per wet day and the
// wet-day fraction of `params` from them and `mean_wet_days`.
// Throws Failure: 64 on a value that is not a number; 161 on a 151st record;
// 65 when `pcp` holds no complete record.
void EstimatePrecipitation(InputFile& pcp, const MonthTable& mean_wet_days,
                           int32_t* year, ObservedTables* observed,
                           GeneratorParams* params);

}  // namespace weather

#endif  // WEATHER_OBSERVED_STATS_H_
