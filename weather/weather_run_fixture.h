// Shared fixture of the tests that run the real executable in a temporary
// directory.
#ifndef WEATHER_WEATHER_RUN_FIXTURE_H_
#define WEATHER_WEATHER_RUN_FIXTURE_H_

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace weather {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The records of an output file; every line must end with CR LF.
inline std::vector<std::string> Records(const std::string& bytes) {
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
inline constexpr char kStation[] = "ST\r\n";
inline constexpr char kPcp[] =
    "1999 0.01 0 40.5 52.1 60.2 70.3 80.4 75.5 66.6 50.7 45.8 30.9\n"
    "2000 25.0 21.0 38.0 49.0 66.0 71.0 77.0 69.0 60.0 51.0 42.0 33.0\n"
    "2001, 18.0, 26.0, 44.0, 58.0, 61.0, 79.0, 85.0, 73.0, 58.0, 47.0,\n"
    "  39.0, 28.0\n";
inline constexpr char kWtd[] =
    "1999 0 0 8 9 10 11 12 10 9 8 7 6\n"
    "2000 6 5 7 8 9 10 11 9 8 7 6 5\n"
    "2001 5 6 8 9 10 11 12 10 9 8 7 6\n";
inline constexpr char kTmx[] =
    "1999 2.1 4.0 9.5 14.2 19.8 24.1 27.0 26.3 21.7 15.0 8.2 3.3\n"
    "2000 1.5 3.8 999 13.9 20.1 23.8 27.5 26.9 22.0 14.4 7.9 2.8\n"
    "2001 2.9 4.4 10.1 14.8 19.2 24.6 26.8 26.0 21.1 15.6 8.8 3.9\n";
inline constexpr char kTmn[] =
    "1999 -6.0 -4.8 -1.2 3.0 7.9 11.8 14.6 14.0 10.1 5.2 0.3 -4.1\n"
    "2000 -6.7 -5.1 -0.8 2.7 8.3 12.2 15.0 14.3 9.8 4.9 -0.2 -4.9\n"
    "2001 -5.5 -4.2 -1.0 999 7.5 11.5 14.1 13.8 10.4 5.6 0.8 -3.6\n";
inline constexpr char kExt[] =
    "14 17 24 29 999 36 38 37 33 27 20 15\n"
    "-25 -22 -17 -9 -3 2 6 5 -1 -7 -14 -22\n";

// `years` records from 1851 on, each the year and `values`.
// A .PCP of three years whose only January rain is 0.01 in 1999.
inline constexpr char kRareJanuaryRainPcp[] =
    "1999 0.01 0 40.5 52.1 60.2 70.3 80.4 75.5 66.6 50.7 45.8 30.9\n"
    "2000 0 21.0 38.0 49.0 66.0 71.0 77.0 69.0 60.0 51.0 42.0 33.0\n"
    "2001 0 26.0 44.0 58.0 61.0 79.0 85.0 73.0 58.0 47.0 39.0 28.0\n";

inline std::string YearlyRecords(int years, const std::string& values) {
  std::string text;
  for (int i = 0; i < years; ++i) {
    text += std::to_string(1851 + i) + " " + values + "\r\n";
  }
  return text;
}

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

  // Runs the executable `exe` in dir_; returns its exit status, stderr in
  // err_. `prefix` is put before the executable (e.g. to run it as another
  // user).
  int Run(const std::string& prefix = "",
          const std::string& exe = MIRVANOLT_EXE) {
    const std::string command = "cd '" + dir_.string() + "' && " + prefix +
                                " '" + exe + "' 2>'" + err_path_ + "'";
    const int status = std::system(command.c_str());
    err_ = ReadFile(err_path_);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs the executable in dir_ in a child process that has SIGPIPE at its
  // default action and calls `set_streams` (to close or redirect its
  // standard streams) just before the executable starts. Returns the exit
  // status, -1 after a signal.
  int RunWithStreams(const std::function<void()>& set_streams) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      std::signal(SIGPIPE, SIG_DFL);
      set_streams();
      ::execl(MIRVANOLT_EXE, MIRVANOLT_EXE, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Abs(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
  std::string err_path_;
  std::string err_;
};

}  // namespace weather

#endif  // WEATHER_WEATHER_RUN_FIXTURE_H_
