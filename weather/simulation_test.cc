// The simulation driver's month-end adjustment, run on one record year.
#include "simulation.h"

#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure_report.h"

namespace weather {
namespace {

class RecordList : public RecordWriter {
 public:
  void WriteRecord(std::string_view record) override {
    if (records.size() + 1 == out_of_memory_at) throw std::bad_alloc();
    records.emplace_back(record);
  }
  std::vector<std::string> records;
  // The record (counted from 1) whose write runs out of memory; 0: none.
  size_t out_of_memory_at = 0;
};

struct Year {
  RecordList dly, out, wp1;
  std::string err;
};

// Runs BSIM over `observed` from `*seeds` into *year (records written up to
// a failure stay there).
void RunBsim(const GeneratorParams& params, const ObservedTables& observed, SeedArray* seeds,
            Year* year) {
  std::ostringstream err;
  BSIM(kLabels, params, observed, kCumulativeDays, {year->dly, year->out, year->wp1},
       *seeds, kStreamNumbers, err);
  year->err = err.str();
}

// Simulates 1999 with the same parameters and observed values in every
// month.
Year Simulate(const GeneratorParams& params, float pcp, float max, float min) {
  auto observed = std::make_unique<ObservedTables>();
  observed->record_years = 1;
  observed->first_year = 1999;
  observed->pcp[0].fill(pcp);
  observed->max[0].fill(max);
  observed->min[0].fill(min);
  Year year;
  SeedArray seeds = kInitialSeeds;
  RunBsim(params, *observed, &seeds, &year);
  return year;
}

// 1999 with 0.01 of rain in January and none in the other months, too little
// for the day loop: January's month end regenerates its rain from scratch.
std::unique_ptr<ObservedTables> JanuaryRainOnly() {
  auto observed = std::make_unique<ObservedTables>();
  observed->record_years = 1;
  observed->first_year = 1999;
  observed->pcp[0][0] = 0.01f;
  observed->max[0].fill(20.0f);
  observed->min[0].fill(10.0f);
  return observed;
}

GeneratorParams Params(float mean_max, float mean_min, float spread) {
  GeneratorParams params;
  params.wet_probability[0].fill(0.3f);
  params.wet_probability[1].fill(0.5f);
  params.rain_per_wet_day.fill(4.0f);
  params.wet_fraction.fill(0.3f);
  params.mean_max.fill(mean_max);
  params.mean_min.fill(mean_min);
  params.spread_max.fill(spread);
  params.spread_min.fill(spread);
  return params;
}

TEST(BsimTest, AdjustsMonthsToTheObservedRecord) {
  const Year year = Simulate(Params(20, 10, 3), 50.0f, 21.5f, 9.25f);
  ASSERT_EQ(365u, year.dly.records.size());
  ASSERT_EQ(3u + 13u + 9u, year.out.records.size());
  ASSERT_EQ(15u, year.wp1.records.size());
  for (int month = 0; month < 12; ++month) {
    // PCPS, TMXS and TMNS equal the observed values after the adjustment.
    EXPECT_EQ("    50.000    50.000    21.500    21.500     9.250     9.250",
              year.out.records[3 + month].substr(9))
        << year.out.records[3 + month];
  }
  EXPECT_EQ(" 1999       0.0", year.out.records[15]);  // annual as handed over
}

TEST(BsimTest, MissingMarkerShiftsByOne) {
  // Zero spreads and a zero wet-day fraction generate every day at 20 and
  // 10. A missing marker (900 or more) raises both by 1.0; valid values
  // shift the maximum and scale the range.
  GeneratorParams params = Params(20, 10, 0);
  params.wet_fraction.fill(0.0f);
  struct Case { float max, min; const char* day; const char* comparison; };
  const Case kCases[] = {
      {900.0f, 10.0f, " 21.00 11.00", "   900.000    21.000    10.000    11.000"},
      {15.0f, 999.0f, " 21.00 11.00", "    15.000    21.000   999.000    11.000"},
      {22.0f, 9.0f, " 22.00  9.00", "    22.000    22.000     9.000     9.000"},
  };
  for (const Case& c : kCases) {
    const Year year = Simulate(params, 0.0f, c.max, c.min);
    for (const std::string& record : year.dly.records) {
      ASSERT_EQ(c.day, record.substr(20, 12)) << c.max << " " << record;
    }
    EXPECT_EQ(c.comparison, year.out.records[3].substr(29)) << c.max;
  }
}

TEST(BsimTest, ObservedMinimumAboveMaximumFlagsTheDays) {
  const Year year = Simulate(Params(20, 10, 3), 0.0f, 5.0f, 8.0f);
  int flagged = 0;
  for (const std::string& record : year.dly.records) {
    if (record.substr(38) == "*****") ++flagged;
  }
  EXPECT_GT(flagged, 300);
  EXPECT_EQ("     5.000     5.000     8.000     8.000",
            year.out.records[3].substr(29));
}

TEST(BsimTest, ZeroRangeDenominatorKeepsTheDays) {
  // Zero spreads and equal means: every generated day has its maximum equal
  // to its minimum, so the range-ratio denominator is zero.
  const Year year = Simulate(Params(5, 5, 0), 12.0f, 7.0f, 3.0f);
  for (const std::string& record : year.dly.records) {
    ASSERT_EQ("  7.00  7.00", record.substr(20, 12)) << record;
    ASSERT_EQ("     ", record.substr(38)) << record;
  }
  EXPECT_EQ("     7.000     3.000     7.000",
            year.out.records[3].substr(39));
}

TEST(BsimTest, UndefinedRainStatisticsWarnAndWriteZero) {
  // Only January 1999 has rain, 0.01 in all, so its wet days are few;
  // with one or two of them the standard deviation or the skew of the rain
  // has no value: each such statistic is written as 0 with a warning.
  GeneratorParams params = Params(20, 10, 3);
  params.wet_probability[0].fill(0.0f);
  params.wet_probability[1].fill(0.0f);
  Year year;
  SeedArray seeds = kInitialSeeds;
  RunBsim(params, *JanuaryRainOnly(), &seeds, &year);
  EXPECT_EQ(" 1999   1     0.010     0.010", year.out.records[3].substr(0, 29));
  ASSERT_FALSE(year.err.empty());
  EXPECT_EQ(0u, year.err.find("Warning: month 1: ")) << year.err;
  EXPECT_EQ(std::string::npos, year.err.find("month 2:")) << year.err;
  EXPECT_EQ(" 0.000", year.wp1.records[6].substr(0, 6)) << year.wp1.records[6];  // SKRF
}

// January's rain is regenerated at its month end. A month whose rain provably
// never exceeds 0.01 ends the run at once, before any pass draws from
// stream 1; a month that can get there goes on.
TEST(BsimTest, RainRegenerationEndsOnlyWhenHopeless) {
  struct Case {
    const char* name;
    float after_dry, after_wet, rain_per_wet_day;
    const char* want;  // the failure line, or "" for a normal end
  };
  const Case kCases[] = {
      {"no rain per wet day", 0.3f, 0.5f, 0.0f,
       "Error (99): generated rain of year 1999, month 1 never exceeds 0.01"},
      {"negative rain per wet day", 0.3f, 0.5f, -1.0f,
       "Error (99): generated rain of year 1999, month 1 never exceeds 0.01"},
      // 31 days x 53.93 x 5e-6 = 0.0084 at the very most.
      {"rain per wet day too small", 0.3f, 0.5f, 5e-6f,
       "Error (99): generated rain of year 1999, month 1 never exceeds 0.01"},
      // The chain starts dry, and no t in [0, 1] lies at or below
      // -0.01 + 0.001: it never turns wet, whatever the wet-after-wet row.
      {"wet after dry below zero", -0.01f, 0.9f, 4.0f,
       "Error (99): generated rain of year 1999, month 1 never exceeds 0.01"},
      // -0.0009 + 0.001 is still met by a t near 0 (a uniform above
      // 0.9999): rare, but the month gets its rain.
      {"wet after dry just reachable", -0.0009f, 0.9f, 4.0f, ""},
  };
  for (const Case& c : kCases) {
    GeneratorParams params = Params(20, 10, 3);
    params.wet_probability[0][0] = c.after_dry;
    params.wet_probability[1][0] = c.after_wet;
    params.rain_per_wet_day[0] = c.rain_per_wet_day;
    Year year;
    SeedArray seeds = kInitialSeeds;
    std::string got;
    try {
      RunBsim(params, *JanuaryRainOnly(), &seeds, &year);
    } catch (const Failure& failure) {
      got = failure.Line();
    }
    EXPECT_EQ(c.want, got) << c.name;
    if (got.empty()) {
      EXPECT_EQ(" 1999   1     0.010     0.010", year.out.records[3].substr(0, 29))
          << c.name;
    } else {
      EXPECT_EQ(kInitialSeeds[0], seeds[0]) << c.name;
      EXPECT_EQ(0u, year.dly.records.size()) << c.name;
    }
  }
}

// Memory that runs out anywhere in the simulation (a day record, the
// comparison lines, the closing tables) ends it with report 41 naming BSIM,
// as any other failure there: the records written before it stay.
TEST(BsimTest, RunningOutOfMemoryIsAFailureReport) {
  struct Case {
    const char* name;
    RecordList Year::*writer;
    size_t at;
    size_t dly_records;  // written before
  };
  const Case kCases[] = {
      {"first day", &Year::dly, 1, 0},
      {"a day in February", &Year::dly, 40, 39},
      {"comparison header", &Year::out, 1, 0},
      {"closing table", &Year::wp1, 1, 365},
  };
  const GeneratorParams params = Params(20, 10, 3);
  for (const Case& c : kCases) {
    Year year;
    (year.*c.writer).out_of_memory_at = c.at;
    SeedArray seeds = kInitialSeeds;
    try {
      RunBsim(params, *JanuaryRainOnly(), &seeds, &year);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ("Error (41): out of memory", failure.Line()) << c.name;
      EXPECT_EQ(std::vector<std::string>{"BSIM"}, failure.trace()) << c.name;
      EXPECT_EQ(41, failure.ExitStatus()) << c.name;
    }
    EXPECT_EQ(c.dly_records, year.dly.records.size()) << c.name;
  }
}

}  // namespace
}  // namespace weather
