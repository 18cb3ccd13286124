// The simulation driver: generates every day of every record year, adjusts
// each month to the observed record and writes the generated days, the
// comparison lines and the closing tables.
#ifndef WEATHER_SIMULATION_H_
#define WEATHER_SIMULATION_H_

#include <cstdint>
#include <ostream>

#include "calendar.h"
#include "daily_generator.h"
#include "observed_stats.h"
#include "output_records.h"
#include "random_stream.h"
#include "station_files.h"

namespace weather {

// Safety limit of a month's rain regeneration. A month whose rain can be
// shown never to exceed 0.01 ends the run at once; any other month may need
// millions of passes (rare rain in a long record) and goes on up to this.
constexpr int64_t kMaxRegenerationPasses = 1000000000;

// The three output files of a run.
struct StationOutputs {
  RecordWriter& dly;
  RecordWriter& out;
  RecordWriter& wp1;
};

// Simulates record years 1..observed.record_years from observed.first_year:
// writes the comparison header, then per month its generated-day records to
// `outputs.dly` and its comparison line (and after December the annual
// line) to `outputs.out`, then the final tables of `outputs.out` and
// `outputs.wp1`. Advances `seeds` in place. Statistics that had no defined
// value are written as 0, each with one warning line on `err`.
// Throws Failure (99) when a month's rain regeneration can never pass 0.01
// (a rain per wet day too small for the month's length to reach it, or a
// chain that can no longer turn wet) or has not passed it within
// kMaxRegenerationPasses, Failure (kOutOfMemory) when memory runs out, and
// whatever a write throws; the trace then names BSIM.
// REQUIRES: 1 <= record_years <= 150; params computed from at least one
// valid year in every month.
void BSIM(const LabelTable& labels, const GeneratorParams& params,
          const ObservedTables& observed, const CumulativeDays& cumulative,
          const StationOutputs& outputs, SeedArray& seeds,
          const StreamNumbers& streams, std::ostream& err);

}  // namespace weather

#endif  // WEATHER_SIMULATION_H_
