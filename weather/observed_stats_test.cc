// Monthly statistics of the observed station records.
#include "observed_stats.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "failure_report.h"

namespace weather {
namespace {

// A record of the year and 12 equal values, or the given text.
std::string Record(int year, float value) {
  std::string line = std::to_string(year);
  for (int m = 0; m < 12; ++m) {
    line += ' ';
    line += std::to_string(value);
  }
  return line + "\n";
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const std::string kExtremes = Repeat("40 ", 12) + "\n" + Repeat("-20 ", 12) + "\n";

struct Temperatures {
  std::unique_ptr<ObservedTables> observed = std::make_unique<ObservedTables>();
  GeneratorParams params;
};

Temperatures Estimate(const std::string& ext, const std::string& tmx,
                      const std::string& tmn) {
  InputFile ext_file(kExtUnit, "/t/S.EXT", ext);
  InputFile tmx_file(kTmxUnit, "/t/S.TMX", tmx);
  InputFile tmn_file(kTmnUnit, "/t/S.TMN", tmn);
  Temperatures result;
  int32_t year = 0;
  EstimateTemperatures(ext_file, tmx_file, tmn_file, &year,
                       result.observed.get(), &result.params);
  return result;
}

// The report line of the Failure that `run` throws, or "no failure".
template <typename Fn>
std::string FailureLine(Fn run) {
  try {
    run();
  } catch (const Failure& failure) {
    return failure.Line();
  }
  return "no failure";
}

TEST(EstimateTemperaturesTest, MissingMarkersAndSpreads) {
  // January: 900 is a valid value; 900.01 drops that year from both means.
  // February: extreme maximum missing -> default spreads for both.
  // March: extremes on the wrong side give negative spreads.
  const std::string ext =
      "40 999 5" + Repeat(" 40", 9) + "\n" + "-20 -20 30" +
      Repeat(" -20", 9) + "\n";
  const std::string tmx = "1990 900 60 10" + Repeat(" 20", 9) + "\n" +
                          "1991 10 60 10" + Repeat(" 20", 9) + "\n" +
                          "1992 900.01 60 10" + Repeat(" 20", 9) + "\n";
  const std::string tmn = "1990 0 20 0" + Repeat(" 10", 9) + "\n" +
                          "1991 2 20 0" + Repeat(" 10", 9) + "\n" +
                          "1992 -50 20 0" + Repeat(" 10", 9) + "\n";
  const Temperatures t = Estimate(ext, tmx, tmn);
  EXPECT_EQ(455.0f, t.params.mean_max[0]);  // (900 + 10) / 2
  EXPECT_EQ(1.0f, t.params.mean_min[0]);    // (0 + 2) / 2
  EXPECT_FLOAT_EQ((40.0f - 455.0f) * 0.33f, t.params.spread_max[0]);
  EXPECT_EQ(0.5f, t.params.spread_max[1]);  // 5.8 - 0.09 x 60 = 0.4 -> 0.5
  EXPECT_EQ(2.6f, t.params.spread_min[1]);  // 5.2 - 0.13 x 20
  EXPECT_FLOAT_EQ((5.0f - 10.0f) * 0.33f, t.params.spread_max[2]);
  EXPECT_FLOAT_EQ((0.0f - 30.0f) * 0.33f, t.params.spread_min[2]);
  EXPECT_FLOAT_EQ(6.6f, t.params.spread_max[3]);  // (40 - 20) x 0.33
  EXPECT_FLOAT_EQ(9.9f, t.params.spread_min[3]);  // (10 + 20) x 0.33
  // Values are stored as read, markers included.
  EXPECT_EQ(900.01f, t.observed->max[2][0]);
  EXPECT_EQ(-50.0f, t.observed->min[2][0]);
}

TEST(EstimateTemperaturesTest, RecordsMatchedByPosition) {
  // .TMN longer than .TMX: its extra record is never read (it would not
  // even convert). A .TMX record cut short by the end of the file keeps its
  // values in the table but enters no mean.
  const Temperatures t =
      Estimate(kExtremes, Record(1990, 10) + "1991 30 30",
               Record(1990, 0) + Record(1991, 2) + "junk\n");
  EXPECT_EQ(10.0f, t.params.mean_max[0]);
  EXPECT_EQ(0.0f, t.params.mean_min[0]);
  EXPECT_EQ(30.0f, t.observed->max[1][1]);
  EXPECT_EQ(0.0f, t.observed->min[1][0]);
}

TEST(EstimateTemperaturesTest, Failures) {
  struct Case { const char* name; std::string ext, tmx, tmn; const char* want; };
  const Case kCases[] = {
      {"short .EXT", Repeat("40 ", 23), Record(1990, 10), Record(1990, 0),
       "Error (24): end of file during read, unit 16, file /t/S.EXT"},
      {"short .TMN", kExtremes, Record(1990, 10) + Record(1991, 10),
       Record(1990, 0),
       "Error (24): end of file during read, unit 15, file /t/S.TMN"},
      {"letters in .TMX", kExtremes, "1990 1 2 three\n", Record(1990, 0),
       "Error (64): input conversion error, unit 14, file /t/S.TMX"},
      {"empty .TMX", kExtremes, "", "",
       "Error (65): no record year with both temperatures of month 1, unit "
       "14, file /t/S.TMX"},
      {"a month always missing", kExtremes,
       "1990 1 2 999" + Repeat(" 20", 9) + "\n", Record(1990, 0),
       "Error (65): no record year with both temperatures of month 3, unit "
       "14, file /t/S.TMX"},
      {"151 records", kExtremes, Repeat(Record(1990, 10), 151),
       Repeat(Record(1990, 0), 151),
       "Error (161): array bounds exceeded, more than 150 records (record "
       "151), unit 14, file /t/S.TMX"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, FailureLine([&] { Estimate(c.ext, c.tmx, c.tmn); }))
        << c.name;
  }
  // 150 records and a 151st cut short by the end of the file are fine.
  EXPECT_EQ("no failure", FailureLine([&] {
              Estimate(kExtremes, Repeat(Record(1990, 10), 150) + "1991 1 2",
                       Repeat(Record(1990, 0), 150));
            }));
}

TEST(ReadMeanWetDaysTest, SlashRepeatsThePreviousRecord) {
  InputFile wtd(kWtdUnit, "/t/S.WTD",
                Record(1990, 6) + "1991 2 2 /\n" + Record(1992, 1) + "1993 9");
  int32_t year = 0;
  const MonthTable mean = ReadMeanWetDays(wtd, &year);
  EXPECT_FLOAT_EQ(3.0f, mean[0]);          // (6 + 2 + 1) / 3
  EXPECT_FLOAT_EQ(13.0f / 3.0f, mean[2]);  // (6 + 6 + 1) / 3
  InputFile empty(kWtdUnit, "/t/S.WTD", "\n\n");
  EXPECT_EQ("Error (65): no record of wet days, unit 13, file /t/S.WTD",
            FailureLine([&] { ReadMeanWetDays(empty, &year); }));
}

TEST(EstimatePrecipitationTest, WetProbabilitiesAndRainPerWetDay) {
  MonthTable wet_days{};
  wet_days[1] = 29.0f;   // February counts 29 days
  wet_days[2] = 31.0f;   // every day wet: row 2 above 1
  InputFile pcp(kPcpUnit, "/t/S.PCP",
                Record(1961, 10) + "1900 30 20" + Repeat(" 10", 10) + "\n");
  auto observed = std::make_unique<ObservedTables>();
  GeneratorParams params;
  int32_t year = 0;
  EstimatePrecipitation(pcp, wet_days, &year, observed.get(), &params);
  EXPECT_EQ(2, observed->record_years);
  EXPECT_EQ(1961, observed->first_year);
  EXPECT_EQ(120.0f, observed->annual_pcp[0]);
  EXPECT_EQ(150.0f, observed->annual_pcp[1]);
  // No wet days: 0.0001 x 0.75 / 31, row 2 just above 0.25, rain per wet
  // day = mean precipitation / 0.01.
  EXPECT_EQ(static_cast<float>(0.0001f * 0.75 / 31), params.wet_probability[0][0]);
  EXPECT_EQ(static_cast<float>(0.25 + params.wet_probability[0][0]),
            params.wet_probability[1][0]);
  EXPECT_GT(params.wet_probability[1][0], 0.25f);
  EXPECT_EQ(static_cast<float>(20.0 / double{0.01f}), params.rain_per_wet_day[0]);
  EXPECT_EQ(0.0f, params.wet_fraction[0]);
  EXPECT_EQ(1.0f, params.wet_fraction[1]);
  EXPECT_FLOAT_EQ(31.0001f * 0.75f / 31.0f, params.wet_probability[0][2]);
  EXPECT_GT(params.wet_probability[1][2], 1.0f);
  EXPECT_FLOAT_EQ(10.0f / 31.01f, params.rain_per_wet_day[2]);
}

// The first year is the year field of the first .PCP record; a slash before
// it keeps the year read last, here that of the last .WTD record.
TEST(EstimatePrecipitationTest, FirstYearAfterSlash) {
  struct Case { const char* pcp; int32_t want; int32_t records; };
  const Case kCases[] = {
      {"1961 1 1 1 1 1 1 1 1 1 1 1 1\n", 1961, 1},
      {"/\n1962 1 1 1 1 1 1 1 1 1 1 1 1\n", 2004, 2},
      {"  / 1961 1\n", 2004, 1},
      {", 1 1 1 1 1 1 1 1 1 1 1 1\n", 2004, 1},  // an empty year item
  };
  for (const Case& c : kCases) {
    InputFile wtd(kWtdUnit, "/t/S.WTD", Record(2003, 5) + Record(2004, 5));
    InputFile pcp(kPcpUnit, "/t/S.PCP", c.pcp);
    auto observed = std::make_unique<ObservedTables>();
    GeneratorParams params;
    int32_t year = 0;
    const MonthTable wet_days = ReadMeanWetDays(wtd, &year);
    EstimatePrecipitation(pcp, wet_days, &year, observed.get(), &params);
    EXPECT_EQ(c.want, observed->first_year) << c.pcp;
    EXPECT_EQ(c.records, observed->record_years) << c.pcp;
  }
}

TEST(EstimatePrecipitationTest, Failures) {
  struct Case { std::string bytes; const char* want; };
  const Case kCases[] = {
      {"", "Error (65): no record of precipitation, unit 12, file /t/S.PCP"},
      {"1990 1 2 3\n", "Error (65): no record of precipitation, unit 12, "
                       "file /t/S.PCP"},
      {"1990.5 1 2 3\n", "Error (64): input conversion error, unit 12, file "
                         "/t/S.PCP"},
      {Repeat(Record(1990, 1), 151),
       "Error (161): array bounds exceeded, more than 150 records (record "
       "151), unit 12, file /t/S.PCP"},
  };
  for (const Case& c : kCases) {
    InputFile pcp(kPcpUnit, "/t/S.PCP", c.bytes);
    auto observed = std::make_unique<ObservedTables>();
    GeneratorParams params;
    int32_t year = 0;
    EXPECT_EQ(c.want, FailureLine([&] {
                EstimatePrecipitation(pcp, MonthTable{}, &year, observed.get(),
                                      &params);
              }))
        << c.bytes.substr(0, 20);
  }
}

}  // namespace
}  // namespace weather
