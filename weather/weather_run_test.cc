// Runs of the whole weather parameter program through the real executable,
// each in a fresh temporary directory.
#include "weather_run.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "weather_run_fixture.h"

namespace weather {
namespace {

TEST_F(WeatherRunTest, SmallStation) {
  WriteStation();
  ASSERT_EQ(0, Run()) << err_;
  EXPECT_EQ("", err_);

  const std::string dly_bytes = ReadFile(dir_ / "ST.DLY");
  const std::vector<std::string> dly = Records(dly_bytes);
  ASSERT_EQ(365u + 366u + 365u, dly.size());
  for (const std::string& record : dly) {
    ASSERT_EQ(43u, record.size()) << record;
    const std::string flag = record.substr(38, 5);
    EXPECT_TRUE(flag == "     " || flag == "*****") << record;
    EXPECT_EQ(std::string::npos, record.find_first_of("nNiI")) << record;
  }
  EXPECT_EQ("  1999   1   1", dly.front().substr(0, 14));
  EXPECT_EQ("  2000   2  29", dly[365 + 59].substr(0, 14));
  EXPECT_EQ("  2001  12  31", dly.back().substr(0, 14));
  // February 1999 (no precipitation): every day 0.0.
  for (int day = 31; day < 31 + 28; ++day) {
    EXPECT_EQ("   0.0", dly[day].substr(32, 6)) << dly[day];
  }

  const std::vector<std::string> out = Records(ReadFile(dir_ / "ST.OUT"));
  ASSERT_EQ(10u + 13u * 3u + 9u, out.size());
  EXPECT_EQ("", out[0]);
  EXPECT_EQ(std::string(10, ' ') + "JAN", out[1].substr(0, 13));
  const char* kObservedLabels[] = {"  TMX", "  TMN", " SDTX", " SDTN", " WTDA"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(101u, out[2 + i].size());
    EXPECT_EQ(kObservedLabels[i], out[2 + i].substr(0, 5));
  }
  EXPECT_EQ("", out[7]);
  EXPECT_EQ("", out[8]);
  EXPECT_EQ("   YR  MO   PCPI", out[9].substr(0, 16));
  for (int year = 0; year < 3; ++year) {
    for (int month = 1; month <= 13; ++month) {
      const std::string& line = out[10 + 13 * year + month - 1];
      EXPECT_EQ(month <= 12 ? 69u : 15u, line.size()) << line;
      EXPECT_EQ(std::to_string(1999 + year), line.substr(1, 4)) << line;
    }
  }
  // January 1999: 0.01 regenerated and rescaled to 0.01.
  EXPECT_EQ(" 1999   1     0.010     0.010", out[10].substr(0, 29));
  // February 1999: no precipitation.
  EXPECT_EQ(" 1999   2     0.000     0.000", out[11].substr(0, 29));
  EXPECT_EQ(" 1999     573.0", out[22]);  // annual line after December
  EXPECT_EQ("   999.000", out[10 + 13 + 2].substr(29, 10));  // TMXI, 3/2000
  EXPECT_EQ("   999.000", out[10 + 26 + 3].substr(49, 10));  // TMNI, 4/2001
  EXPECT_EQ("", out[49]);
  const char* kFinalLabels[] = {" WTDA", "  PCP", " SDPC", "  TMX",
                                " SDTX", "  TMN", " SDTN"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(kFinalLabels[i], out[51 + i].substr(0, 5));
    EXPECT_EQ(101u, out[51 + i].size());
  }

  const std::vector<std::string> wp1 = Records(ReadFile(dir_ / "ST.WP1"));
  ASSERT_EQ(17u, wp1.size());
  EXPECT_EQ("      ST", wp1[0]);
  const char* kWp1Labels[] = {" TMX", " TMN", "SDMX", "SDMN", "PRCP",
                              "SDRF", "SKRF", "PW|D", "PW|W", "DAYP"};
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(77u, wp1[2 + i].size());
    EXPECT_EQ(kWp1Labels[i], wp1[2 + i].substr(73));
  }
  for (int i : {1, 12, 13, 14, 15, 16}) EXPECT_EQ("        ", wp1[i]);

  // A second run gives the same bytes.
  const std::string out_bytes = ReadFile(dir_ / "ST.OUT");
  const std::string wp1_bytes = ReadFile(dir_ / "ST.WP1");
  ASSERT_EQ(0, Run()) << err_;
  EXPECT_EQ(dly_bytes, ReadFile(dir_ / "ST.DLY"));
  EXPECT_EQ(out_bytes, ReadFile(dir_ / "ST.OUT"));
  EXPECT_EQ(wp1_bytes, ReadFile(dir_ / "ST.WP1"));
}

// The three files of the small station byte for byte. The golden files come
// from testdata/reference_run.py, a separate reimplementation that rounds
// through single precision at every store point.
TEST_F(WeatherRunTest, SmallStationMatchesReferenceRun) {
  WriteStation();
  ASSERT_EQ(0, Run()) << err_;
  const fs::path golden = fs::path(WEATHER_TESTDATA) / "small_station";
  for (const char* name : {"ST.DLY", "ST.OUT", "ST.WP1"}) {
    const std::vector<std::string> got = Records(ReadFile(dir_ / name));
    const std::vector<std::string> want = Records(ReadFile(golden / name));
    ASSERT_EQ(want.size(), got.size()) << name;
    for (size_t i = 0; i < want.size(); ++i) {
      ASSERT_EQ(want[i], got[i]) << name << " record " << i + 1;
    }
  }
}

// January rain so rare that the month end needs more than 100,000
// regeneration passes (0.01 in 1999 only, about 30 wet days a January): the
// run goes on until the month passes 0.01 and ends normally. The golden
// files come from testdata/reference_run.py, which has no pass limit.
TEST_F(WeatherRunTest, RareJanuaryRainMatchesReferenceRun) {
  WriteStation();
  WriteFile(dir_ / "ST.PCP", kRareJanuaryRainPcp);
  WriteFile(dir_ / "ST.WTD",
            "1999 30 0 8 9 10 11 12 10 9 8 7 6\n"
            "2000 30 5 7 8 9 10 11 9 8 7 6 5\n"
            "2001 30 6 8 9 10 11 12 10 9 8 7 6\n");
  ASSERT_EQ(0, Run()) << err_;
  EXPECT_EQ("", err_);
  const fs::path golden = fs::path(WEATHER_TESTDATA) / "rare_rain";
  for (const char* name : {"ST.DLY", "ST.OUT", "ST.WP1"}) {
    EXPECT_EQ(ReadFile(golden / name), ReadFile(dir_ / name)) << name;
  }
}

TEST_F(WeatherRunTest, BlankNameTouchesNoFile) {
  struct Case { const char* name; const char* bytes; };
  const Case kCases[] = {{"blank", "        X\n"}, {"empty line", "\r\nST\n"}};
  for (const Case& c : kCases) {
    WriteStation();
    WriteFile(dir_ / "MRVNRUN.DAT", c.bytes);
    fs::remove(dir_ / "ST.EXT");
    EXPECT_EQ(0, Run()) << c.name;
    EXPECT_EQ("", err_) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / "ST.EXT")) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / "ST.OUT")) << c.name;
  }
}

TEST_F(WeatherRunTest, MissingRunControlFile) {
  EXPECT_EQ(24, Run());
  EXPECT_EQ("Error (24): end of file during read, unit 11, file " +
                Abs("MRVNRUN.DAT") + "\nMIRVANOX\n",
            err_);
  EXPECT_EQ("", ReadFile(dir_ / "MRVNRUN.DAT"));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(dir_), {}));
}

TEST_F(WeatherRunTest, LowerCaseFilesAndShortName) {
  WriteStation();
  for (const char* ext : {"PCP", "WTD", "TMX", "TMN", "EXT"}) {
    fs::rename(dir_ / (std::string("ST.") + ext),
               dir_ / (std::string("st.") + ext));
  }
  fs::rename(dir_ / "MRVNRUN.DAT", dir_ / "mrvnrun.dat");
  WriteFile(dir_ / "st.out", "old report\n");
  ASSERT_EQ(0, Run()) << err_;
  EXPECT_EQ(17u, Records(ReadFile(dir_ / "ST.WP1")).size());
  EXPECT_EQ(58u, Records(ReadFile(dir_ / "st.out")).size());
  EXPECT_FALSE(fs::exists(dir_ / "ST.OUT"));
}

// Each failure runs after a good run. One that comes before the simulation
// starts leaves all three outputs as the good run wrote them, so that they
// still belong together; once the simulation runs, all three hold only this
// run's records written so far (never the good run's .DLY beside this run's
// .OUT and .WP1): the days of the months done and their comparison lines.
TEST_F(WeatherRunTest, FailuresEndWithReportAndStatus) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    int status;
    std::string report;  // '@' stands for the directory
    int months;  // comparison lines written; -1: failed before the simulation
    size_t days;  // .DLY records (in the simulation)
  };
  const Case kCases[] = {
      {"short .EXT", "ST.EXT", "14 17 24\n", 24,
       "Error (24): end of file during read, unit 16, file @ST.EXT\nMIRVANOX\n",
       -1, 0},
      {"missing .EXT", "ST.EXT", "", 24,
       "Error (24): end of file during read, unit 16, file @ST.EXT\nMIRVANOX\n",
       -1, 0},
      {"letters in .PCP", "ST.PCP", "1999 1 2 x\n", 64,
       "Error (64): input conversion error, unit 12, file @ST.PCP\nMIRVANOX\n",
       -1, 0},
      {"empty .WTD", "ST.WTD", "", 65,
       "Error (65): no record of wet days, unit 13, file @ST.WTD\nMIRVANOX\n",
       -1, 0},
      {"empty .TMX", "ST.TMX", "\x1A\n1999 1 2 3 4 5 6 7 8 9 10 11 12\n", 65,
       "Error (65): no record year with both temperatures of month 1, unit 14,"
       " file @ST.TMX\nMIRVANOX\n",
       -1, 0},
      {"short .TMN", "ST.TMN", "1999 1 2 3 4 5 6 7 8 9 10 11 12\n", 24,
       "Error (24): end of file during read, unit 15, file @ST.TMN\nMIRVANOX\n",
       -1, 0},
      // The last input read: every other one is complete.
      {"151 .PCP records", "ST.PCP",
       YearlyRecords(151, "40 35 50 60 70 80 90 80 70 60 50 45"), 161,
       "Error (161): array bounds exceeded, more than 150 records (record "
       "151), unit 12, file @ST.PCP\nMIRVANOX\n",
       -1, 0},
      // January's mean precipitation is 0, so its rain per wet day is 0 and
      // the 0.01 of 1999 can never be reached: the run ends at January's
      // end, before its days are written.
      {"rain never reaches 0.01", "ST.PCP",
       "1999 0.01 1 1 1 1 1 1 1 1 1 1 1\n2000 -0.01 1 1 1 1 1 1 1 1 1 1 1\n"
       "2001 0 1 1 1 1 1 1 1 1 1 1 1\n",
       99,
       "Error (99): generated rain of year 1999, month 1 never exceeds 0.01"
       "\nBSIM\nMIRVANOX\n",
       0, 0},
      // An extreme minimum of -3E38 makes January's first temperatures
      // overflow.
      {"overflow in January", "ST.EXT",
       "14 17 24 29 999 36 38 37 33 27 20 15\n"
       "-3E38 -22 -17 -9 -3 2 6 5 -1 -7 -14 -22\n",
       72, "Error (72): floating overflow\nBSIM\nMIRVANOX\n", 0, 0},
      // March of 1999 has rain, but March's mean is 0: the run ends at
      // March's end, after the days of January and February.
      {"no rain per wet day in March", "ST.PCP",
       "1999 0.01 0 5 52.1 60.2 70.3 80.4 75.5 66.6 50.7 45.8 30.9\n"
       "2000 25.0 21.0 -5 49.0 66.0 71.0 77.0 69.0 60.0 51.0 42.0 33.0\n"
       "2001 18.0 26.0 0 58.0 61.0 79.0 85.0 73.0 58.0 47.0 39.0 28.0\n",
       99,
       "Error (99): generated rain of year 1999, month 3 never exceeds 0.01"
       "\nBSIM\nMIRVANOX\n",
       2, 31 + 28},
  };
  const char* kOutputs[] = {"ST.DLY", "ST.OUT", "ST.WP1"};
  WriteStation();
  ASSERT_EQ(0, Run()) << err_;
  std::vector<std::string> good;
  for (const char* name : kOutputs) good.push_back(ReadFile(dir_ / name));
  for (const Case& c : kCases) {
    WriteStation();
    for (size_t i = 0; i < good.size(); ++i) {
      WriteFile(dir_ / kOutputs[i], good[i]);
    }
    if (c.bytes.empty()) {
      fs::remove(dir_ / c.file);
    } else {
      WriteFile(dir_ / c.file, c.bytes);
    }
    EXPECT_EQ(c.status, Run()) << c.name;
    std::string want = c.report;
    const size_t at = want.find('@');
    if (at != std::string::npos) want.replace(at, 1, dir_.string() + "/");
    EXPECT_EQ(want, err_) << c.name;
    if (c.months < 0) {
      for (size_t i = 0; i < good.size(); ++i) {
        const std::string got = ReadFile(dir_ / kOutputs[i]);
        EXPECT_TRUE(got == good[i]) << c.name << ": " << kOutputs[i] << " has "
                                    << got.size() << " bytes, not "
                                    << good[i].size();
      }
    } else {
      const std::string dly = ReadFile(dir_ / "ST.DLY");
      EXPECT_EQ(c.days, Records(dly).size()) << c.name;
      EXPECT_EQ(good[0].substr(0, dly.size()), dly) << c.name;
      // The observed rows, the comparison header, a line per month done.
      EXPECT_EQ(10u + c.months, Records(ReadFile(dir_ / "ST.OUT")).size())
          << c.name;
      EXPECT_EQ(2u, Records(ReadFile(dir_ / "ST.WP1")).size()) << c.name;
    }
  }
}

}  // namespace
}  // namespace weather
