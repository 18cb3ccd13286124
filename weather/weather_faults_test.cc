// Faults met by the real executable: full disk, a file-size limit,
// unreadable inputs, a directory in place of a file, the limit of 150 record
// years, inputs too large to hold, overflow, control bytes in the station
// name, closed or unwritable standard streams.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "weather_run_fixture.h"

namespace weather {
namespace {

using WeatherFaultTest = WeatherRunTest;

const char kOldDays[] = "old days\n";

bool SameNameIgnoringCase(std::string a, std::string b) {
  for (std::string* name : {&a, &b}) {
    for (char& c : *name) c = static_cast<char>(std::toupper(c));
  }
  return a == b;
}

// A write that fails ends the run at once with report 38; the records
// handed on before stay. All three outputs were emptied together before the
// first record, so none keeps an earlier run's content.
TEST_F(WeatherFaultTest, OutputOnFullDisk) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* file;
    int unit;
    const char* trace;
    size_t out_records;  // .OUT records left (when .OUT is not the full one)
    size_t wp1_records;
  };
  const Case kCases[] = {
      // January's days fail: .OUT keeps everything before its first
      // comparison line.
      {"ST.DLY", 21, "BSIM\nMIRVANOX\n", 10, 2},
      {"ST.OUT", 22, "MIRVANOX\n", 0, 2},
      // The observed rows of .OUT are handed on before the first records of
      // .WP1.
      {"ST.WP1", 23, "MIRVANOX\n", 7, 0},
  };
  for (const Case& c : kCases) {
    WriteStation();
    for (const char* name : {"ST.DLY", "ST.OUT", "ST.WP1"}) {
      fs::remove(dir_ / name);
    }
    WriteFile(dir_ / "ST.DLY", kOldDays);
    fs::remove(dir_ / c.file);
    fs::create_symlink("/dev/full", dir_ / c.file);
    EXPECT_EQ(38, Run()) << c.file;
    EXPECT_EQ("Error (38): error during write, unit " + std::to_string(c.unit) +
                  ", file " + Abs(c.file) + "\n" + c.trace,
              err_)
        << c.file;
    if (std::string(c.file) != "ST.DLY") {
      EXPECT_EQ("", ReadFile(dir_ / "ST.DLY")) << c.file;
    }
    if (std::string(c.file) != "ST.OUT") {
      const std::vector<std::string> out = Records(ReadFile(dir_ / "ST.OUT"));
      EXPECT_EQ(c.out_records, out.size()) << c.file;
      if (out.size() >= 7) {
        EXPECT_EQ(" WTDA", out[6].substr(0, 5)) << c.file;
      }
    }
    if (std::string(c.file) != "ST.WP1") {
      EXPECT_EQ(c.wp1_records, Records(ReadFile(dir_ / "ST.WP1")).size())
          << c.file;
    }
    fs::remove(dir_ / c.file);
  }
}

// A directory where a file should be: report 30 naming the unit and the
// file, no crash. All outputs are opened before any record is written, so
// every output keeps its old content.
TEST_F(WeatherFaultTest, DirectoryInPlaceOfFile) {
  struct Case {
    const char* file;
    int unit;
  };
  const Case kCases[] = {{"MRVNRUN.DAT", 11}, {"ST.PCP", 12}, {"ST.EXT", 16},
                         {"ST.DLY", 21},      {"ST.OUT", 22}, {"ST.WP1", 23}};
  for (const Case& c : kCases) {
    WriteStation();
    for (const char* name : {"ST.DLY", "ST.OUT", "ST.WP1"}) {
      WriteFile(dir_ / name, kOldDays);
    }
    fs::remove(dir_ / c.file);
    fs::create_directory(dir_ / c.file);
    EXPECT_EQ(30, Run()) << c.file;
    EXPECT_EQ("Error (30): open failure (Is a directory), unit " +
                  std::to_string(c.unit) + ", file " + Abs(c.file) +
                  "\nMIRVANOX\n",
              err_)
        << c.file;
    for (const char* name : {"ST.DLY", "ST.OUT", "ST.WP1"}) {
      if (name != std::string(c.file)) {
        EXPECT_EQ(kOldDays, ReadFile(dir_ / name)) << c.file << ": " << name;
      }
    }
    fs::remove_all(dir_ / c.file);
  }
}

// An output that is one of the inputs under another name would destroy it
// when emptied: report 30 naming the output and the input, before any file
// changed. A missing input is created empty first, so a link to it is
// refused as well; an output found by its name in another letter case too.
TEST_F(WeatherFaultTest, OutputThatIsAnInputIsRefused) {
  struct Case {
    const char* output;  // made a link to `input`
    bool symbolic;
    const char* input;
    int output_unit;
    int input_unit;
  };
  const Case kCases[] = {
      {"ST.DLY", true, "ST.PCP", 21, 12},
      {"ST.OUT", false, "MRVNRUN.DAT", 22, 11},
      {"ST.WP1", true, "ST.EXT", 23, 16},
      {"ST.WP1", false, "ST.WTD", 23, 13},
      {"st.out", true, "ST.TMN", 22, 15},
      {"ST.DLY", true, "ST.TMX", 21, 14},  // ST.TMX missing: created empty
  };
  const char* kInputs[] = {"MRVNRUN.DAT", "ST.PCP", "ST.WTD",
                           "ST.TMX",      "ST.TMN", "ST.EXT"};
  for (const Case& c : kCases) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteStation();
    const bool missing_input = std::string(c.input) == "ST.TMX";
    if (missing_input) fs::remove(dir_ / c.input);
    for (const char* name : {"ST.DLY", "ST.OUT", "ST.WP1"}) {
      if (!SameNameIgnoringCase(name, c.output)) {
        WriteFile(dir_ / name, kOldDays);
      }
    }
    if (c.symbolic) {
      fs::create_symlink(c.input, dir_ / c.output);
    } else {
      fs::create_hard_link(dir_ / c.input, dir_ / c.output);
    }
    std::vector<std::string> before;
    for (const char* name : kInputs) before.push_back(ReadFile(dir_ / name));
    EXPECT_EQ(30, Run()) << c.output << " -> " << c.input;
    EXPECT_EQ("Error (30): open failure (the input file of unit " +
                  std::to_string(c.input_unit) + ", file " + Abs(c.input) +
                  "), unit " + std::to_string(c.output_unit) + ", file " +
                  Abs(c.output) + "\nMIRVANOX\n",
              err_)
        << c.output << " -> " << c.input;
    for (size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(before[i], ReadFile(dir_ / kInputs[i]))
          << c.output << " -> " << c.input << ": " << kInputs[i];
    }
    EXPECT_EQ(missing_input, fs::is_empty(dir_ / c.input)) << c.input;
    EXPECT_EQ(c.symbolic, fs::is_symlink(dir_ / c.output)) << c.output;
    for (const char* name : {"ST.DLY", "ST.OUT", "ST.WP1"}) {
      if (SameNameIgnoringCase(name, c.output)) continue;
      EXPECT_EQ(kOldDays, ReadFile(dir_ / name)) << c.output << ": " << name;
    }
  }
}

// Two outputs that are one file (a link from one to the other, in either
// direction) would be written over each other: report 30 naming both, the
// later one opened as the refused one, before any file changed. A symbolic
// link to a missing output is refused as well: opening the first one
// creates the file the other names.
TEST_F(WeatherFaultTest, TwoOutputsThatAreOneFileAreRefused) {
  struct Case {
    const char* link;  // made a link to `target`
    bool symbolic;
    const char* target;
    bool target_missing;
    const char* refused;  // opened later of the two
    int refused_unit;
    const char* first;
    int first_unit;
  };
  const Case kCases[] = {
      {"ST.OUT", false, "ST.DLY", false, "ST.OUT", 22, "ST.DLY", 21},
      {"ST.OUT", true, "ST.DLY", false, "ST.OUT", 22, "ST.DLY", 21},
      {"ST.WP1", false, "ST.DLY", false, "ST.WP1", 23, "ST.DLY", 21},
      {"ST.DLY", true, "ST.WP1", false, "ST.WP1", 23, "ST.DLY", 21},
      {"ST.WP1", false, "ST.OUT", false, "ST.WP1", 23, "ST.OUT", 22},
      {"ST.OUT", true, "ST.WP1", true, "ST.WP1", 23, "ST.OUT", 22},
  };
  const char* kOutputs[] = {"ST.DLY", "ST.OUT", "ST.WP1"};
  for (const Case& c : kCases) {
    const std::string label = std::string(c.link) + " -> " + c.target;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteStation();
    for (const char* name : kOutputs) {
      if (name != std::string(c.link)) WriteFile(dir_ / name, kOldDays);
    }
    if (c.target_missing) fs::remove(dir_ / c.target);
    if (c.symbolic) {
      fs::create_symlink(c.target, dir_ / c.link);
    } else {
      fs::create_hard_link(dir_ / c.target, dir_ / c.link);
    }
    EXPECT_EQ(30, Run()) << label;
    EXPECT_EQ("Error (30): open failure (the output file of unit " +
                  std::to_string(c.first_unit) + ", file " + Abs(c.first) +
                  "), unit " + std::to_string(c.refused_unit) + ", file " +
                  Abs(c.refused) + "\nMIRVANOX\n",
              err_)
        << label;
    EXPECT_EQ(c.symbolic, fs::is_symlink(dir_ / c.link)) << label;
    for (const char* name : kOutputs) {
      const bool created = c.target_missing && (name == std::string(c.link) ||
                                                name == std::string(c.target));
      const std::string want = created ? "" : kOldDays;
      const std::string got = ReadFile(dir_ / name);
      EXPECT_TRUE(got == want) << label << ": " << name << " has "
                               << got.size() << " bytes, not " << want.size();
    }
  }
}

// Permissions do not stop root: as root the program then runs as nobody,
// from a copy of the executable in the test directory, so that it runs
// wherever the build lies (a checkout in a private folder included).
TEST_F(WeatherFaultTest, NoPermission) {
  std::string prefix;
  std::string exe = MIRVANOLT_EXE;
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "running as root without setpriv";
    }
    for (fs::path p = dir_.parent_path(); p != p.root_path();
         p = p.parent_path()) {
      if ((fs::status(p).permissions() & fs::perms::others_exec) ==
          fs::perms::none) {
        GTEST_SKIP() << p << " is closed to other users";
      }
    }
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    exe = (dir_ / "MIRVANOLT").string();
    fs::copy_file(MIRVANOLT_EXE, exe);
  }
  struct Case {
    const char* file;
    fs::perms mode;
    int unit;
  };
  const Case kCases[] = {
      {"ST.TMN", fs::perms::none, 15},
      // An output that cannot be written ends the run before any output
      // is replaced.
      {"ST.WP1", fs::perms::owner_read | fs::perms::group_read |
                     fs::perms::others_read, 23},
  };
  for (const Case& c : kCases) {
    WriteStation();
    for (const char* name : {"ST.DLY", "ST.OUT", "ST.WP1"}) {
      WriteFile(dir_ / name, kOldDays);
    }
    for (const auto& entry : fs::directory_iterator(dir_)) {
      ::chmod(entry.path().c_str(), 0666);
    }
    ::chmod(exe.c_str(), 0755);
    ::chmod(dir_.c_str(), 0777);
    WriteFile(err_path_, "");
    ::chmod(err_path_.c_str(), 0666);
    fs::permissions(dir_ / c.file, c.mode);
    EXPECT_EQ(30, Run(prefix, exe)) << c.file;
    EXPECT_EQ("Error (30): open failure (Permission denied), unit " +
                  std::to_string(c.unit) + ", file " + Abs(c.file) +
                  "\nMIRVANOX\n",
              err_)
        << c.file;
    ::chmod((dir_ / c.file).c_str(), 0666);
    for (const char* name : {"ST.DLY", "ST.OUT", "ST.WP1"}) {
      EXPECT_EQ(kOldDays, ReadFile(dir_ / name)) << c.file << ": " << name;
    }
  }
}

TEST_F(WeatherFaultTest, RecordYearLimit) {
  struct Case {
    const char* name;
    int pcp_years;
    int tmx_years;
    int status;
    std::string report;  // '@' stands for the directory
    size_t out_records;
  };
  const Case kCases[] = {
      {"150 years", 150, 150, 0, "", 10 + 13 * 150 + 9},
      {"151 precipitation records", 151, 150, 161,
       "Error (161): array bounds exceeded, more than 150 records (record "
       "151), unit 12, file @ST.PCP\nMIRVANOX\n",
       0},
      {"151 temperature records", 150, 151, 161,
       "Error (161): array bounds exceeded, more than 150 records (record "
       "151), unit 14, file @ST.TMX\nMIRVANOX\n",
       0},
  };
  for (const Case& c : kCases) {
    WriteStation();
    WriteFile(dir_ / "ST.PCP",
              YearlyRecords(c.pcp_years, "40 35 50 60 70 80 90 80 70 60 50 45"));
    WriteFile(dir_ / "ST.WTD",
              YearlyRecords(151, "8 7 9 10 11 12 12 11 10 9 8 8"));
    WriteFile(dir_ / "ST.TMX", YearlyRecords(c.tmx_years,
                                             "2 4 9 14 19 24 27 26 21 15 8 3"));
    WriteFile(dir_ / "ST.TMN",
              YearlyRecords(151, "-6 -5 -1 3 8 12 15 14 10 5 0 -4"));
    EXPECT_EQ(c.status, Run()) << c.name;
    std::string want = c.report;
    if (const size_t at = want.find('@'); at != std::string::npos) {
      want.replace(at, 1, dir_.string() + "/");
    }
    EXPECT_EQ(want, err_) << c.name;
    const std::vector<std::string> out = Records(ReadFile(dir_ / "ST.OUT"));
    EXPECT_EQ(c.out_records, out.size()) << c.name;
    if (c.status == 0) {
      // 1851-2000: 37 leap years (1900 is none, 2000 is one).
      EXPECT_EQ(150u * 365u + 37u, Records(ReadFile(dir_ / "ST.DLY")).size());
      EXPECT_EQ(" 2000  12", out[10 + 13 * 149 + 11].substr(0, 9));
    } else {
      EXPECT_EQ("", ReadFile(dir_ / "ST.DLY")) << c.name;
    }
    for (const char* name : {"ST.DLY", "ST.OUT", "ST.WP1"}) {
      fs::remove(dir_ / name);
    }
  }
}

// Years at the ends of the 32-bit range are simulated like any other: the
// year after 2147483647 is 2147483648, a leap year, and the year fields,
// too wide for their 4 columns, show asterisks.
TEST_F(WeatherFaultTest, ExtremeYears) {
  struct Case {
    const char* first;
    const char* second;
    size_t days;
  };
  const Case kCases[] = {{"2147483647", "1", 365 + 366},
                         {"-2147483648", "-2147483647", 366 + 365}};
  for (const Case& c : kCases) {
    WriteStation();
    const std::string values = " 40 35 50 60 70 80 90 80 70 60 50 45\n";
    WriteFile(dir_ / "ST.PCP",
              std::string(c.first) + values + c.second + values);
    ASSERT_EQ(0, Run()) << c.first << ": " << err_;
    const std::vector<std::string> dly = Records(ReadFile(dir_ / "ST.DLY"));
    EXPECT_EQ(c.days, dly.size()) << c.first;
    for (const std::string& record : dly) {
      ASSERT_EQ("  ****", record.substr(0, 6)) << c.first;
    }
    const std::vector<std::string> out = Records(ReadFile(dir_ / "ST.OUT"));
    EXPECT_EQ(" ****  12", out[10 + 13 + 11].substr(0, 9)) << c.first;
  }
}

// A value that leaves the float range ends the run with report 72 instead of
// writing infinities or asterisks: two months near the float maximum make
// the annual sum overflow. That is before the simulation, so no output is
// touched.
TEST_F(WeatherFaultTest, OverflowEndsTheRun) {
  WriteStation();
  const char* kOutputs[] = {"ST.DLY", "ST.OUT", "ST.WP1"};
  for (const char* name : kOutputs) WriteFile(dir_ / name, kOldDays);
  WriteFile(dir_ / "ST.PCP", "1999 3e38 3e38 1 1 1 1 1 1 1 1 1 1\n");
  EXPECT_EQ(72, Run());
  EXPECT_EQ("Error (72): floating overflow\nMIRVANOX\n", err_);
  for (const char* name : kOutputs) {
    EXPECT_EQ(kOldDays, ReadFile(dir_ / name)) << name;
  }
}

// A station name with escape sequences reaches the reports through the file
// names; they show its control bytes as "?", so that a terminal reading the
// report (or a log of it) is not driven by them. Every input is missing, so
// the run ends at the empty .EXT.
TEST_F(WeatherFaultTest, StationNameControlBytesShowAsQuestionMarks) {
  struct Case {
    std::string name;  // columns 1-8 of MRVNRUN.DAT
    std::string shown;
  };
  const Case kCases[] = {
      {"\x1b[?1049h", "?[?1049h"},            // alternate screen
      {"\x1b]2;T\x07\x9b" "H", "?]2;T??H"},  // title; 8-bit CSI
      {"\xc2\x9b" "2J\xc3\xbc\x7f", "?2J\xc3\xbc?"},  // C1 in UTF-8; DEL
  };
  for (const Case& c : kCases) {
    WriteFile(dir_ / "MRVNRUN.DAT", c.name + "\r\n");
    EXPECT_EQ(24, Run()) << testing::PrintToString(c.name);
    EXPECT_EQ("Error (24): end of file during read, unit 16, file " +
                  dir_.string() + "/" + c.shown + ".EXT\nMIRVANOX\n",
              err_)
        << testing::PrintToString(c.name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

// Under a file-size limit a write past it fails like one on a full disk
// (report 38) instead of the signal ending the run without a word. The
// limit stops .DLY within the first year.
TEST_F(WeatherFaultTest, FileSizeLimitIsAWriteFailure) {
  WriteStation();
  const std::string err_path = err_path_;
  const int status = RunWithStreams([&err_path] {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit = {16384, 16384};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int fd =
        ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd >= 0) ::dup2(fd, 2);
  });
  EXPECT_EQ(38, status);
  EXPECT_EQ("Error (38): error during write, unit 21, file " + Abs("ST.DLY") +
                "\nBSIM\nMIRVANOX\n",
            ReadFile(err_path_));
  EXPECT_EQ(16384u, fs::file_size(dir_ / "ST.DLY"));
}

// An input too large to hold ends the run with report 41 naming it, before
// any output is opened, instead of an abort: under a memory limit
// (`ulimit -v 200000`) an endless device or a 150 MB file runs out of
// memory; without one, an endless input stops at kMaxInputBytes instead of
// taking all memory. The address-space limits cannot be set under
// AddressSanitizer, whose shadow memory needs more.
TEST_F(WeatherFaultTest, InputTooLargeToHold) {
  struct Case {
    const char* name;
    const char* file;
    bool endless;  // a link to /dev/zero; else a sparse file of 150 MB
    rlim_t address_space;  // 0: none set
    std::string report;  // '@' stands for the directory
  };
  constexpr rlim_t kUlimit = rlim_t{200000} * 1024;  // ulimit -v 200000
  // Only there so that a run that does not stop at kMaxInputBytes fails
  // instead of taking the machine's memory.
  constexpr rlim_t kGuard = rlim_t{1} << 30;
  const Case kCases[] = {
      {".PCP a link to /dev/zero, memory limit", "ST.PCP", true, kUlimit,
       "Error (41): out of memory, unit 12, file @ST.PCP\nMIRVANOX\n"},
      {"a 150 MB .TMX, memory limit", "ST.TMX", false, kUlimit,
       "Error (41): out of memory, unit 14, file @ST.TMX\nMIRVANOX\n"},
      {".PCP a link to /dev/zero, no memory limit", "ST.PCP", true, kGuard,
       "Error (41): out of memory (more than 268435456 bytes), unit 12, file "
       "@ST.PCP\nMIRVANOX\n"},
  };
  const char* kOutputs[] = {"ST.DLY", "ST.OUT", "ST.WP1"};
  for (const Case& c : kCases) {
    rlim_t address_space = c.address_space;
#if defined(__SANITIZE_ADDRESS__)
    if (address_space == kUlimit) continue;
    address_space = 0;
#endif
    if (c.endless && !fs::exists("/dev/zero")) continue;
    WriteStation();
    for (const char* name : kOutputs) WriteFile(dir_ / name, kOldDays);
    fs::remove(dir_ / c.file);
    if (c.endless) {
      fs::create_symlink("/dev/zero", dir_ / c.file);
    } else {
      WriteFile(dir_ / c.file, "");
      fs::resize_file(dir_ / c.file, 150'000'000);
    }
    const std::string err_path = err_path_;
    const int status = RunWithStreams([&err_path, address_space] {
      if (address_space != 0) {
        const rlimit limit = {address_space, address_space};
        ::setrlimit(RLIMIT_AS, &limit);
      }
      const int fd =
          ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd >= 0) ::dup2(fd, 2);
    });
    EXPECT_EQ(41, status) << c.name;
    std::string want = c.report;
    want.replace(want.find('@'), 1, dir_.string() + "/");
    EXPECT_EQ(want, ReadFile(err_path_)) << c.name;
    for (const char* name : kOutputs) {
      EXPECT_EQ(kOldDays, ReadFile(dir_ / name)) << c.name << ": " << name;
    }
    fs::remove(dir_ / c.file);
  }
}

// A NUL byte would cut the file name short and reach another file; such a
// station name opens nothing.
TEST_F(WeatherFaultTest, NulByteInStationName) {
  WriteFile(dir_ / "MRVNRUN.DAT", std::string("AB\0CD\r\n", 7));
  WriteFile(dir_ / "AB", kOldDays);
  EXPECT_EQ(30, Run());
  EXPECT_EQ(0u, err_.find("Error (30): open failure (Invalid argument), unit "
                          "12, file "))
      << err_;
  EXPECT_EQ(kOldDays, ReadFile(dir_ / "AB"));
  EXPECT_EQ(2, std::distance(fs::directory_iterator(dir_), {}));
}

// Warnings that cannot be written change nothing. January of 1999 is the
// only one with rain (0.01) and its mean maximum underflows, so the station
// warns while its inputs are read and again after the simulation. With
// standard error closed, the first file opened must not take its place (the
// warnings would land in an output); with it full or a pipe that nobody
// reads, the writes fail and the run goes on. Each run ends as the ordinary
// one, with the same three files.
TEST_F(WeatherFaultTest, UnwritableStandardError) {
  WriteStation();
  WriteFile(dir_ / "ST.PCP", kRareJanuaryRainPcp);
  WriteFile(dir_ / "ST.WTD",
            "1999 0 0 8 9 10 11 12 10 9 8 7 6\n"
            "2000 0 5 7 8 9 10 11 9 8 7 6 5\n"
            "2001 0 6 8 9 10 11 12 10 9 8 7 6\n");
  std::string tmx = kTmx;
  tmx.replace(tmx.find("2.1"), 3, "1e-38");
  WriteFile(dir_ / "ST.TMX", tmx);
  ASSERT_EQ(0, Run());
  ASSERT_EQ("Warning (74): floating underflow\n"
            "Warning: month 1: SKRF undefined (two wet days), written as 0\n",
            err_);
  const char* kOutputs[] = {"ST.DLY", "ST.OUT", "ST.WP1"};
  std::vector<std::string> ordinary;
  for (const char* name : kOutputs) ordinary.push_back(ReadFile(dir_ / name));

  int pipe_fds[2];
  ASSERT_EQ(0, ::pipe(pipe_fds));
  ::close(pipe_fds[0]);  // nobody reads
  const int write_end = pipe_fds[1];
  struct Case {
    const char* name;
    std::function<void()> set_streams;  // runs in the child
  };
  const Case kCases[] = {
      {"standard error closed", [] { ::close(2); }},
      {"all three standard streams closed",
       [] {
         ::close(0);
         ::close(1);
         ::close(2);
       }},
      {"standard error full",
       [] {
         const int fd = ::open("/dev/full", O_WRONLY);
         if (fd >= 0) ::dup2(fd, 2);
       }},
      {"standard error a pipe without reader",
       [write_end] { ::dup2(write_end, 2); }},
  };
  for (const Case& c : kCases) {
    for (const char* name : kOutputs) WriteFile(dir_ / name, kOldDays);
    EXPECT_EQ(0, RunWithStreams(c.set_streams)) << c.name;
    for (size_t i = 0; i < ordinary.size(); ++i) {
      const std::string got = ReadFile(dir_ / kOutputs[i]);
      EXPECT_TRUE(got == ordinary[i])
          << c.name << ": " << kOutputs[i] << " has " << got.size()
          << " bytes, not " << ordinary[i].size()
          << (got.find('\0') != std::string::npos ? ", NUL bytes among them"
                                                   : "");
    }
  }
  ::close(write_end);
}

}  // namespace
}  // namespace weather
