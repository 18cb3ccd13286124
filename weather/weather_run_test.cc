// Runs of the whole weather parameter program through the real executable,
// each in a fresh temporary directory.
#include "weather_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace weather {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The records of an output file; every line must end with CR LF.
std::vector<std::string> Records(const std::string& bytes) {
  std::vector<std::string> records;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t end = bytes.find("\r\n", pos);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a record without CR LF at byte " << pos;
      break;
    }
    const std::string record = bytes.substr(pos, end - pos);
    EXPECT_EQ(std::string::npos, record.find_first_of("\r\n"))
        << "a bare CR or LF in \"" << record << '"';
    records.push_back(record);
    pos = end + 2;
  }
  return records;
}

// Station ST, years 1999-2001 (2000 a leap year). January of 1999 has
// exactly 0.01 precipitation, February of 1999 none; March of 2000 has the
// missing marker 999 as its maximum, April of 2001 as its minimum; the
// extreme maximum of May is missing.
const char kStation[] = "ST\r\n";
const char kPcp[] =
    "1999 0.01 0 40.5 52.1 60.2 70.3 80.4 75.5 66.6 50.7 45.8 30.9\n"
    "2000 25.0 21.0 38.0 49.0 66.0 71.0 77.0 69.0 60.0 51.0 42.0 33.0\n"
    "2001, 18.0, 26.0, 44.0, 58.0, 61.0, 79.0, 85.0, 73.0, 58.0, 47.0,\n"
    "  39.0, 28.0\n";
const char kWtd[] =
    "1999 0 0 8 9 10 11 12 10 9 8 7 6\n"
    "2000 6 5 7 8 9 10 11 9 8 7 6 5\n"
    "2001 5 6 8 9 10 11 12 10 9 8 7 6\n";
const char kTmx[] =
    "1999 2.1 4.0 9.5 14.2 19.8 24.1 27.0 26.3 21.7 15.0 8.2 3.3\n"
    "2000 1.5 3.8 999 13.9 20.1 23.8 27.5 26.9 22.0 14.4 7.9 2.8\n"
    "2001 2.9 4.4 10.1 14.8 19.2 24.6 26.8 26.0 21.1 15.6 8.8 3.9\n";
const char kTmn[] =
    "1999 -6.0 -4.8 -1.2 3.0 7.9 11.8 14.6 14.0 10.1 5.2 0.3 -4.1\n"
    "2000 -6.7 -5.1 -0.8 2.7 8.3 12.2 15.0 14.3 9.8 4.9 -0.2 -4.9\n"
    "2001 -5.5 -4.2 -1.0 999 7.5 11.5 14.1 13.8 10.4 5.6 0.8 -3.6\n";
const char kExt[] =
    "14 17 24 29 999 36 38 37 33 27 20 15\n"
    "-25 -22 -17 -9 -3 2 6 5 -1 -7 -14 -22\n";

class WeatherRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           (std::string("weather_run_") + info->name() + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    err_path_ = dir_.string() + ".err";
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove(err_path_);
  }

  void WriteStation() {
    WriteFile(dir_ / "MRVNRUN.DAT", kStation);
    WriteFile(dir_ / "ST.PCP", kPcp);
    WriteFile(dir_ / "ST.WTD", kWtd);
    WriteFile(dir_ / "ST.TMX", kTmx);
    WriteFile(dir_ / "ST.TMN", kTmn);
    WriteFile(dir_ / "ST.EXT", kExt);
  }

  // Runs the executable in dir_; returns its exit status, stderr in err_.
  int Run() {
    const std::string command = "cd '" + dir_.string() + "' && '" +
                                MIRVANOLT_EXE + "' 2>'" + err_path_ + "'";
    const int status = std::system(command.c_str());
    err_ = ReadFile(err_path_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Abs(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::string err_path_;
  std::string err_;
};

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

TEST_F(WeatherRunTest, FailuresEndWithReportAndStatus) {
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    int status;
    std::string report;  // without the absolute directory
    size_t out_records;  // records of .OUT left behind
  };
  const Case kCases[] = {
      {"short .EXT", "ST.EXT", "14 17 24\n", 24,
       "Error (24): end of file during read, unit 16, file @ST.EXT\nMIRVANOX\n",
       2},
      {"missing .EXT", "ST.EXT", "", 24,
       "Error (24): end of file during read, unit 16, file @ST.EXT\nMIRVANOX\n",
       2},
      {"letters in .PCP", "ST.PCP", "1999 1 2 x\n", 64,
       "Error (64): input conversion error, unit 12, file @ST.PCP\nMIRVANOX\n",
       7},
      {"empty .WTD", "ST.WTD", "", 65,
       "Error (65): no record of wet days, unit 13, file @ST.WTD\nMIRVANOX\n",
       6},
      {"empty .TMX", "ST.TMX", "\x1A\n1999 1 2 3 4 5 6 7 8 9 10 11 12\n", 65,
       "Error (65): no record year with both temperatures of month 1, unit 14,"
       " file @ST.TMX\nMIRVANOX\n",
       2},
      {"short .TMN", "ST.TMN", "1999 1 2 3 4 5 6 7 8 9 10 11 12\n", 24,
       "Error (24): end of file during read, unit 15, file @ST.TMN\nMIRVANOX\n",
       2},
      // January's mean precipitation is 0, so its rain per wet day is 0 and
      // the 0.01 of 1999 can never be reached.
      {"rain never reaches 0.01", "ST.PCP",
       "1999 0.01 1 1 1 1 1 1 1 1 1 1 1\n2000 -0.01 1 1 1 1 1 1 1 1 1 1 1\n"
       "2001 0 1 1 1 1 1 1 1 1 1 1 1\n",
       99,
       "Error (99): generated rain of year 1999, month 1 never exceeds 0.01 in"
       " 100000 passes\nBSIM\nMIRVANOX\n",
       10},
  };
  for (const Case& c : kCases) {
    WriteStation();
    WriteFile(dir_ / "ST.DLY", "old days\n");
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
    EXPECT_EQ("old days\n", ReadFile(dir_ / "ST.DLY")) << c.name;
    EXPECT_EQ(c.out_records, Records(ReadFile(dir_ / "ST.OUT")).size())
        << c.name;
    EXPECT_EQ(2u, Records(ReadFile(dir_ / "ST.WP1")).size()) << c.name;
    fs::remove(dir_ / "ST.OUT");
    fs::remove(dir_ / "ST.WP1");
  }
}

}  // namespace
}  // namespace weather
