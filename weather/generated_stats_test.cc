// Monthly statistics of the generated days.
#include "generated_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace weather {
namespace {

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30,
                                   31, 31, 30, 31, 30, 31};

// The value as the report writes it: `decimals` decimals.
std::string Fixed(float value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// One month fed as the simulation feeds it: day k has the rain rain[k-1]
// (0 beyond the list) and the temperatures max(k) and -max(k).
void FeedMonth(
    GeneratedStats& stats, int month, const std::vector<float>& rain,
    const std::function<float(int)>& max = [](int) { return 0.0f; }) {
  const int length = kMonthLengths[month - 1];
  stats.CountMonthLength(month, length);
  float max_sum = 0.0f, min_sum = 0.0f, rain_sum = 0.0f;
  for (int day = 1; day <= length; ++day) {
    const float r = day <= static_cast<int>(rain.size()) ? rain[day - 1] : 0;
    const float r_final = r > 0.00001f ? r : 0.0f;
    stats.RecordAdjustedDay(month, max(day), -max(day), r_final);
    max_sum = static_cast<float>(max_sum + static_cast<double>(max(day)));
    min_sum = static_cast<float>(min_sum - static_cast<double>(max(day)));
    rain_sum = static_cast<float>(rain_sum + static_cast<double>(r_final));
  }
  stats.AddMonthSums(month, max_sum, min_sum, rain_sum);
}

class GeneratedStatsTest : public testing::Test {
 protected:
  void SetUp() override { stats_.Clear(); }

  // A whole year, dry but for the listed months.
  void AddYear(const std::vector<std::pair<int, std::vector<float>>>& wet) {
    for (int month = 1; month <= 12; ++month) {
      std::vector<float> rain;
      for (const auto& [wet_month, amounts] : wet) {
        if (wet_month == month) rain = amounts;
      }
      FeedMonth(stats_, month, rain);
    }
  }

  GeneratedStats stats_;
};

void ExpectAllFinite(const FinalStats& f) {
  for (const MonthTable* table :
       {&f.mean_max, &f.sd_max, &f.mean_min, &f.sd_min, &f.prcp, &f.sdrf,
        &f.skrf, &f.pw_d, &f.pw_w, &f.dayp}) {
    for (float v : *table) EXPECT_TRUE(std::isfinite(v)) << v;
  }
}

TEST_F(GeneratedStatsTest, DryYear) {
  AddYear({});
  const FinalStats f = stats_.Finish(1);
  for (int m = 0; m < 12; ++m) {
    for (float v :
         {f.prcp[m], f.sdrf[m], f.skrf[m], f.pw_d[m], f.pw_w[m], f.dayp[m]}) {
      EXPECT_EQ(0.0f, v) << "month " << m + 1;
    }
  }
  EXPECT_TRUE(f.warnings.empty());
}

TEST_F(GeneratedStatsTest, TemperatureMeansAndDeviations) {
  // January maxima 1..31 (minima -1..-31): mean 16, SD sqrt(2480 / 30).
  FeedMonth(stats_, 1, {}, [](int day) { return static_cast<float>(day); });
  for (int month = 2; month <= 12; ++month) FeedMonth(stats_, month, {});
  const FinalStats f = stats_.Finish(1);
  EXPECT_EQ(16.0f, f.mean_max[0]);
  EXPECT_EQ(-16.0f, f.mean_min[0]);
  EXPECT_EQ("9.09", Fixed(f.sd_max[0], 2));
  EXPECT_EQ("9.09", Fixed(f.sd_min[0], 2));
  // A constant zero month: only the 1e-10 under the root is left.
  EXPECT_EQ(static_cast<float>(std::sqrt(static_cast<double>(1e-10f))),
            f.sd_max[1]);
  EXPECT_TRUE(f.warnings.empty());
}

TEST_F(GeneratedStatsTest, RainOfWetDays) {
  AddYear({{3, {1.0f, 0.0f, 2.0f, 0.0f, 6.0f}}});  // w = 3, 28 dry days
  const FinalStats f = stats_.Finish(1);
  EXPECT_EQ("2.65", Fixed(f.sdrf[2], 2));
  EXPECT_EQ("1.458", Fixed(f.skrf[2], 3));
  EXPECT_EQ(9.0f, f.prcp[2]);
  EXPECT_EQ(3.0f, f.dayp[2]);
  EXPECT_EQ("0.107", Fixed(f.pw_d[2], 3));  // 3 wet after dry / 28 dry days
  EXPECT_EQ(0.0f, f.pw_w[2]);
  EXPECT_TRUE(f.warnings.empty());
}

TEST_F(GeneratedStatsTest, PerYearMeans) {
  // 10 years; 80 wet Januaries in all, whose rain sums add up to 1234.5.
  for (int year = 1; year <= 10; ++year) {
    for (int month = 1; month <= 12; ++month) {
      stats_.CountMonthLength(month, kMonthLengths[month - 1]);
    }
    for (int day = 1; day <= 31; ++day) {
      stats_.RecordAdjustedDay(1, 0.0f, 0.0f, day <= 8 ? 1.0f : 0.0f);
    }
  }
  stats_.AddMonthSums(1, 0.0f, 0.0f, 1234.5f);
  const FinalStats f = stats_.Finish(10);
  EXPECT_EQ("8.00", Fixed(f.dayp[0], 2));
  EXPECT_EQ("123.45", Fixed(f.prcp[0], 2));
}

// The previous-day flag carries across months and years: a transition counts
// in the month of its later day.
TEST_F(GeneratedStatsTest, TransitionsAcrossBoundaries) {
  std::vector<float> january(31, 0.0f), december(31, 0.0f);
  january[0] = 1.0f;    // first day of the run: wet after dry
  january[30] = 2.0f;   // after a dry Jan 30: wet after dry
  december[30] = 3.0f;  // Dec 31, after a dry Dec 30
  AddYear({{1, january}, {2, {4.0f, 5.0f}}, {12, december}});
  // Feb 1 after Jan 31 and Feb 2 after Feb 1: wet after wet.
  AddYear({{1, {6.0f}}});  // Jan 1 after Dec 31: wet after wet
  stats_.AddMonthSums(12, 0.0f, 0.0f, 0.0f);
  const FinalStats f = stats_.Finish(2);
  // January: w = 3 of n = 62; 2 wet after dry, 1 wet after wet.
  EXPECT_EQ(static_cast<float>(2.0 / 59.0), f.pw_d[0]);
  EXPECT_EQ("0.333", Fixed(f.pw_w[0], 3));
  // February: both wet days follow a wet day.
  EXPECT_EQ(0.0f, f.pw_d[1]);
  EXPECT_EQ("1.000", Fixed(f.pw_w[1], 3));
  // December: the one wet day follows a dry one.
  EXPECT_EQ(static_cast<float>(1.0 / 61.0), f.pw_d[11]);
  EXPECT_EQ(0.0f, f.pw_w[11]);
}

// A day of 0.00001 or less is dry: it adds no wet day and resets the flag.
TEST_F(GeneratedStatsTest, WetThreshold) {
  struct Case {
    float middle;
    float want_dayp;
    float want_pw_w_count;
  };
  const Case kCases[] = {
      {0.00001f, 2.0f, 0.0f},
      {0.0f, 2.0f, 0.0f},
      {std::nextafter(0.00001f, 1.0f), 3.0f, 2.0f},
  };
  for (const Case& c : kCases) {
    GeneratedStats stats;
    stats.Clear();
    stats.CountMonthLength(1, 31);
    for (float rain : {1.0f, c.middle, 1.0f}) {
      stats.RecordAdjustedDay(1, 0.0f, 0.0f, rain);
    }
    for (int day = 4; day <= 31; ++day) {
      stats.RecordAdjustedDay(1, 0.0f, 0.0f, 0.0f);
    }
    const FinalStats f = stats.Finish(1);
    EXPECT_EQ(c.want_dayp, f.dayp[0]) << c.middle;
    EXPECT_EQ(static_cast<float>(c.want_pw_w_count / (c.want_dayp + 1e-10f)),
              f.pw_w[0])
        << c.middle;
  }
}

TEST_F(GeneratedStatsTest, ClearKeepsPreviousDayFlag) {
  stats_.RecordAdjustedDay(1, 0.0f, 0.0f, 1.0f);
  stats_.Clear();
  AddYear({{1, {1.0f}}});  // wet after the wet day before the clear
  const FinalStats f = stats_.Finish(1);
  EXPECT_EQ(1.0f, f.dayp[0]);
  EXPECT_EQ(0.0f, f.pw_d[0]);
  EXPECT_EQ(1.0f, f.pw_w[0]);
}

// Statistics without a defined value are 0, each with one warning line.
TEST_F(GeneratedStatsTest, UndefinedStatistics) {
  struct Case {
    const char* name;
    std::vector<float> january;
    float january_max;
    std::vector<std::string> want_warnings;
  };
  const std::vector<float> kEveryDay(31, 2.5f);
  const Case kCases[] = {
      {"one wet day",
       {3.0f},
       0.0f,
       {"Warning: month 1: SDRF undefined (one wet day), written as 0",
        "Warning: month 1: SKRF undefined (one wet day), written as 0"}},
      {"two wet days",
       {1.0f, 2.0f},
       0.0f,
       {"Warning: month 1: SKRF undefined (two wet days), written as 0"}},
      {"wet every day",
       kEveryDay,
       0.0f,
       {"Warning: month 1: PW|D undefined (no dry day), written as 0"}},
      // 31 equal temperatures: the rounded sums leave a negative variance.
      {"constant temperature",
       {},
       1.1f,
       {"Warning: month 1: SDMX undefined (negative variance), written as 0",
        "Warning: month 1: SDMN undefined (negative variance), written as 0"}},
  };
  for (const Case& c : kCases) {
    GeneratedStats stats;
    stats.Clear();
    FeedMonth(stats, 1, c.january, [&c](int) { return c.january_max; });
    for (int month = 2; month <= 12; ++month) FeedMonth(stats, month, {});
    const FinalStats f = stats.Finish(1);
    EXPECT_EQ(c.want_warnings, f.warnings) << c.name;
    ExpectAllFinite(f);
    if (c.january.size() == 1) {
      EXPECT_EQ(0.0f, f.sdrf[0]);
      EXPECT_EQ(0.0f, f.skrf[0]);
    }
    if (c.january.size() == 2) {
      EXPECT_EQ("0.71", Fixed(f.sdrf[0], 2)) << c.name;
      EXPECT_EQ(0.0f, f.skrf[0]) << c.name;
    }
    if (c.january.size() == 31) {
      EXPECT_EQ(0.0f, f.pw_d[0]);
      EXPECT_EQ("0.968", Fixed(f.pw_w[0], 3));  // 30 / 31
      EXPECT_EQ(31.0f, f.dayp[0]);
    }
    if (c.january_max != 0.0f) {
      EXPECT_EQ(0.0f, f.sd_max[0]);
      EXPECT_EQ(0.0f, f.sd_min[0]);
      EXPECT_EQ("1.10", Fixed(f.mean_max[0], 2));
    }
  }
}

// Nothing to divide by: no month counted, or no year.
TEST_F(GeneratedStatsTest, NothingGenerated) {
  FinalStats f = stats_.Finish(1);
  ExpectAllFinite(f);
  ASSERT_EQ(12u, f.warnings.size());
  EXPECT_EQ(
      "Warning: month 12: all statistics undefined (no generated days), "
      "written as 0",
      f.warnings[11]);

  AddYear({{5, {1.0f, 2.0f, 6.0f}}});
  f = stats_.Finish(0);
  ExpectAllFinite(f);
  EXPECT_FALSE(f.warnings.empty());
}

}  // namespace
}  // namespace weather
