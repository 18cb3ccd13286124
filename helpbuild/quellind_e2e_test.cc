// Whole runs of the QUELLIND executable over testdata/reader: keys from a
// pipe, keys pressed inside a terminal (tmux), a shorter run over the files
// of a longer one, and runs that end with a failure report. The prompt, help,
// index and driver files are compared byte for byte with files built here
// from hand-derived tables.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "wait_test_support.h"

namespace fs = std::filesystem;

namespace {

using helpbuild::WaitFor;

// One prompt record as expected, from the format file by hand: placement
// (relative lines, ACROSS columns), dash rule and subscripts, help records.
struct PromptWant {
  const char* text;
  float real_min, real_max;
  int32_t int_min, int_max, conversion, line, column, length, format;
  int32_t first_help, end_help, zero_option;
};

// testdata/reader/e2e.fmt. Lines: TITLE is a label (raw line kept); YEAR at
// line -1 follows NAME's line 3; the DOWN block TMAX takes lines 5-7; the
// ACROSS block RAIN stands on line 8 in columns 10, 16, 22, 28; the nested
// block SOIL / DEPTH (inner ACROSS) on lines 9 and 10; BAD fails six checks,
// EDGE one (510 + 4 - 1 > 512). Help: every reading of an entry carries the
// records of its first reading; each new entry starts one record after the
// previous one's end.
const PromptWant kLong[] = {
    {"TITLE -Crop Data File", 0, 0, 0, 0, 0, 1, 30, 20, 18, 1, 2, 0},
    {"name           -Crop Name", 0, 0, 0, 0, 0, 3, 1, 20, 7, 3, 5, 0},
    {"year           -First Year", 0, 0, 1900, 2100, 0, 4, 1, 4, 1, 6, 6, 0},
    {"tmax(1)        -Max Temp", -50, 60, 0, 0, 7, 5, 1, 8, 5, 7, 8, 0},
    {"tmax(2)        -Max Temp", -50, 60, 0, 0, 7, 6, 1, 8, 5, 7, 8, 0},
    {"tmax(3)        -Max Temp", -50, 60, 0, 0, 7, 7, 1, 8, 5, 7, 8, 0},
    {"rain(1)        -Rain", 0, 1000, 0, 0, 5, 8, 10, 6, 10, 9, 9, 1},
    {"rain(2)        -Rain", 0, 1000, 0, 0, 5, 8, 16, 6, 10, 9, 9, 1},
    {"rain(3)        -Rain", 0, 1000, 0, 0, 5, 8, 22, 6, 10, 9, 9, 1},
    {"rain(4)        -Rain", 0, 1000, 0, 0, 5, 8, 28, 6, 10, 9, 9, 1},
    {"soil(1)        -Soil Layer", 0, 0, 1, 10, 0, 9, 1, 5, 1, 10, 11, 0},
    {"depth(1,1)     -Depth", 0, 3000, 0, 0, 4, 9, 20, 6, 10, 12, 14, 0},
    {"depth(1,2)     -Depth", 0, 3000, 0, 0, 4, 9, 26, 6, 10, 12, 14, 0},
    {"soil(2)        -Soil Layer", 0, 0, 1, 10, 0, 10, 1, 5, 1, 10, 11, 0},
    {"depth(2,1)     -Depth", 0, 3000, 0, 0, 4, 10, 20, 6, 10, 12, 14, 0},
    {"depth(2,2)     -Depth", 0, 3000, 0, 0, 4, 10, 26, 6, 10, 12, 14, 0},
    {"bad            -Fails Checks", 2, 1, 5, 1, 23, 801, 1, 90, 23, 15, 16, 0},
    {"edge           -Right Edge", 0, 0, 0, 0, 0, 2, 510, 4, 1, 17, 17, 0},
    {"note           -Last", 0, 0, 0, 0, 0, 3, 1, 10, 7, 18, 19, 0},
};
struct HelpWant {
  int record;
  const char* text;
};
const HelpWant kLongHelp[] = {
    {1, "Heading of the screen."}, {3, "Name of the crop,"},
    {4, "up to 20 characters."},   {7, "Maximum temperature."},
    {10, "Soil layer."},           {12, "Depth of the layer"},
    {13, "in millimetres."},       {15, "Bad entry."},
    {18, "Last note."},
};
// Sorted by bytes: the capital T of the label first.
const char* const kLongIndex[] = {
    "TITLE -Crop Dat     1", "bad                17", "depth(1,1)         12",
    "depth(1,2)         13", "depth(2,1)         15", "depth(2,2)         16",
    "edge               18", "name                2", "note               19",
    "rain(1)             7", "rain(2)             8", "rain(3)             9",
    "rain(4)            10", "soil(1)            11", "soil(2)            14",
    "tmax(1)             4", "tmax(2)             5", "tmax(3)             6",
    "year                3", "ZZZZZZZZZZZZZZZ     1",
};
// Variable count 19, first non-label 2 (the label was variable 1), largest
// line 801, the time-date values, label flag 1.
const char kLongCounts[] = "   19    2  801 1200  930    1";

// testdata/reader/e2e_short.fmt: NAME and YEAR only.
const PromptWant kShort[] = {
    {"name           -Crop Name", 0, 0, 0, 0, 0, 3, 1, 20, 7, 1, 3, 0},
    {"year           -First Year", 0, 0, 1900, 2100, 0, 4, 1, 4, 1, 4, 4, 0},
};
const HelpWant kShortHelp[] = {{1, "Name of the crop,"},
                               {2, "up to 20 characters."}};
const char* const kShortIndex[] = {"name                1", "year                2",
                                   "ZZZZZZZZZZZZZZZ     1"};
const char kShortCounts[] = "    2    2    4    0    0    0";

void PutInt(std::string& bytes, int32_t value) {
  const uint32_t u = static_cast<uint32_t>(value);
  for (int b = 0; b < 4; ++b) bytes += static_cast<char>((u >> (8 * b)) & 0xFF);
}
void PutFloat(std::string& bytes, float value) {
  uint32_t u;
  std::memcpy(&u, &value, 4);
  PutInt(bytes, static_cast<int32_t>(u));
}
std::string Padded(std::string text, size_t width) {
  text.resize(width, ' ');
  return text;
}

template <size_t N>
std::string PromptFile(const PromptWant (&want)[N]) {
  std::string bytes;
  for (const PromptWant& p : want) {
    bytes += Padded(p.text, 80);
    PutFloat(bytes, p.real_min);
    PutFloat(bytes, p.real_max);
    for (int32_t v : {p.int_min, p.int_max, p.conversion, p.line, p.column,
                      p.length, p.format, p.first_help, p.end_help,
                      p.zero_option}) {
      PutInt(bytes, v);
    }
    bytes.append(400, '\0');
  }
  return bytes;
}

// Records never written read as zero bytes in a new file.
template <size_t N>
std::string HelpFile(const HelpWant (&want)[N], std::string base = "") {
  for (const HelpWant& h : want) {
    const size_t at = static_cast<size_t>(h.record - 1) * 320;
    if (base.size() < at + 320) base.resize(at + 320, '\0');
    base.replace(at, 320, Padded(h.text, 80) + std::string(240, '\0'));
  }
  return base;
}

template <size_t N>
std::string IndexFile(const char* const (&records)[N]) {
  std::string bytes;
  for (const char* r : records) bytes += r;
  return bytes;
}

std::string DriverFile(const char* counts) {
  std::string text;
  for (const std::string& line :
       {"FMAST    [" + Padded("e2e.fmt", 80), "FPROM    [" + Padded("e2e.prm", 80),
        "FHELP    [" + Padded("e2e.hlp", 80), std::string(counts),
        "FDATA    [" + Padded("crop.dat", 80), Padded("free line one", 80)}) {
    text += line + "\r\n";
  }
  for (int i = 0; i < 19; ++i) text += std::string(80, ' ') + "\r\n";
  return text;
}

// Old bytes after the new ones: nothing is shortened.
std::string Overlaid(const std::string& old_bytes, const std::string& new_bytes) {
  std::string out = old_bytes;
  if (out.size() < new_bytes.size()) out.resize(new_bytes.size(), '\0');
  out.replace(0, new_bytes.size(), new_bytes);
  return out;
}

class QuellindEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/quellind_e2e_XXXXXX";
    dir_ = mkdtemp(templ);
    for (const char* name : {"e2e.fmt", "e2e.drv", "DEFCOLOR.DAT"}) {
      fs::copy_file(fs::path(HELPBUILD_TESTDATA) / "reader" / name, dir_ / name);
    }
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void UseFormat(const char* testdata_name) {
    fs::copy_file(fs::path(HELPBUILD_TESTDATA) / "reader" / testdata_name,
                  dir_ / "e2e.fmt", fs::copy_options::overwrite_existing);
  }

  // Runs QUELLIND e2e with `keys` on a pipe; returns the exit status.
  int RunWithPipe(const std::string& keys) {
    const std::string command = "cd '" + dir_.string() + "' && printf '" +
                                keys + "' | '" QUELLIND_EXE
                                "' e2e >run.out 2>run.err";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  void ExpectLongRunFiles() {
    EXPECT_EQ(PromptFile(kLong), Read("e2e.prm"));
    EXPECT_EQ(HelpFile(kLongHelp), Read("e2e.hlp"));
    EXPECT_EQ(IndexFile(kLongIndex), Read("e2e.ind"));
    EXPECT_EQ(DriverFile(kLongCounts), Read("e2e.drv"));
  }

  fs::path dir_;
};

TEST_F(QuellindEndToEnd, KeysFromAPipe) {
  // "x" is no Enter key: the first box takes two keys, the second one.
  ASSERT_EQ(0, RunWithPipe("x\\n\\n"));
  ExpectLongRunFiles();
  EXPECT_EQ("", Read("run.err"));
  EXPECT_NE(std::string::npos,
            Read("run.out").find(" Prompt and Help files Created Normally\n"));
}

TEST_F(QuellindEndToEnd, ShorterRunOverTheFilesOfALongerOne) {
  ASSERT_EQ(0, RunWithPipe(""));
  const std::string long_prompt = Read("e2e.prm");
  const std::string long_help = Read("e2e.hlp");
  const std::string long_index = Read("e2e.ind");
  UseFormat("e2e_short.fmt");
  ASSERT_EQ(0, RunWithPipe(""));
  EXPECT_EQ(Overlaid(long_prompt, PromptFile(kShort)), Read("e2e.prm"));
  EXPECT_EQ(Overlaid(long_help, HelpFile(kShortHelp)), Read("e2e.hlp"));
  EXPECT_EQ(Overlaid(long_index, IndexFile(kShortIndex)), Read("e2e.ind"));
  EXPECT_EQ(DriverFile(kShortCounts), Read("e2e.drv"));
}

TEST_F(QuellindEndToEnd, FailureReportsLeaveDriverAndIndexAsTheyWere) {
  struct Case {
    const char* what;
    std::string format;
    int status;
    const char* report;  // the report line after "Error (N): "
  };
  const Case kCases[] = {
      {"end of file among the help lines",
       "NAME -x\r\nhelp\r\nEOD\r\n" + std::string(48, ' ') + "\r\nCUT -y\r\nhelp\r\n",
       24, "end of file during read, unit 22, file %s, line 7"},
      {"a numbers-line field that is no number",
       "NAME -x\r\nhelp\r\nEOD\r\n       1.5.", 64,
       "input conversion error, unit 22, file %s, line 4"},
      {"a repeat count below 1", "#REPEAT 0\r\n", 161,
       "repeat count below 1, unit 22, file %s, line 1"},
      // A real field holds a sign, digits and one point, no exponent.
      {"an exponent in a real field", "NAME -x\r\nEOD\r\n    15E2", 64,
       "input conversion error, unit 22, file %s, line 3"},
      {"a sign after the digits of a real field", "NAME -x\r\nEOD\r\n       0    12-5", 64,
       "input conversion error, unit 22, file %s, line 3"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir_ / "e2e.ind", std::ios::binary) << "old index";
    std::ofstream(dir_ / "e2e.fmt", std::ios::binary) << c.format;
    const std::string driver = Read("e2e.drv");
    EXPECT_EQ(c.status, RunWithPipe(""));
    char line[512];
    std::snprintf(line, sizeof line, c.report, (dir_ / "e2e.fmt").c_str());
    EXPECT_EQ("Error (" + std::to_string(c.status) + "): " + line + "\nQLND\n",
              Read("run.err"));
    EXPECT_EQ(driver, Read("e2e.drv"));
    EXPECT_EQ("old index", Read("e2e.ind"));
  }
  // No record is written before the end of file, not even the first
  // entry's: without earlier files no prompt or help file is made, and
  // after a good run the four files stay the set it left.
  std::ofstream(dir_ / "e2e.fmt", std::ios::binary) << kCases[0].format;
  fs::remove(dir_ / "e2e.prm");
  fs::remove(dir_ / "e2e.hlp");
  EXPECT_EQ(24, RunWithPipe(""));
  EXPECT_FALSE(fs::exists(dir_ / "e2e.prm"));
  EXPECT_FALSE(fs::exists(dir_ / "e2e.hlp"));
  UseFormat("e2e.fmt");
  ASSERT_EQ(0, RunWithPipe(""));
  std::ofstream(dir_ / "e2e.fmt", std::ios::binary) << kCases[0].format;
  EXPECT_EQ(24, RunWithPipe(""));
  ExpectLongRunFiles();
  // The screen ends with the colours reset, the report on standard error.
  EXPECT_TRUE(Read("run.out").ends_with("\x1b[0m"));
}

// A report written to a file names a format file whose name holds escapes:
// a log read later with cat must not drive the terminal, so its control
// bytes show as "?" there too.
TEST_F(QuellindEndToEnd, ReportInAFileShowsFileNameBytesSafely) {
  const std::string format_name = "f\x1b]2;T\x07\x1b[?1049h\x9b" "2J.fmt";
  std::string driver = Read("e2e.drv");
  driver.replace(driver.find("e2e.fmt"), 7, format_name);
  std::ofstream(dir_ / "e2e.drv", std::ios::binary) << driver;
  std::ofstream(dir_ / format_name, std::ios::binary)
      << "NAME -x\r\nhelp\r\nEOD\r\n       1.5.";
  EXPECT_EQ(64, RunWithPipe(""));
  EXPECT_EQ("Error (64): input conversion error, unit 22, file " + dir_.string() +
                "/f?]2;T??[?1049h?2J.fmt, line 4\nQLND\n",
            Read("run.err"));
  EXPECT_EQ(driver, Read("e2e.drv"));
}

// A terminal of 80 x 25 inside a private tmux server; Enter is pressed at
// each error box once the box shows on the screen.
class TmuxRun {
 public:
  explicit TmuxRun(const fs::path& dir)
      : socket_("quellind_e2e_" + std::to_string(::getpid())), dir_(dir) {}
  ~TmuxRun() { Tmux("kill-server >/dev/null 2>&1"); }

  bool Start() {
    const std::string command = "cd '" + dir_.string() + "' && '" QUELLIND_EXE
                                "' e2e 2>run.err; echo $? >run.status";
    return Tmux("new-session -d -s run -x 80 -y 25 \"" + command + "\"") == 0;
  }
  std::string Screen() {
    const fs::path file = dir_ / "pane.txt";
    Tmux("capture-pane -p -t run >'" + file.string() + "' 2>/dev/null");
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Enter() { Tmux("send-keys -t run Enter"); }

 private:
  int Tmux(const std::string& args) {
    return std::system(("tmux -L " + socket_ + " " + args).c_str());
  }
  std::string socket_;
  fs::path dir_;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(QuellindEndToEnd, EnterPressedAtEachErrorBoxInATerminal) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmux is not installed";
  }
  TmuxRun tmux(dir_);
  ASSERT_TRUE(tmux.Start());
  struct Box {
    const char* variable_row;
    const char* header;
  };
  const Box kBoxes[] = {{"Variable      17", "Found    6 errors with this variable"},
                        {"Variable      18", "Found    1 errors with this variable"}};
  // One Enter per box, pressed once the box shows.
  for (const Box& box : kBoxes) {
    ASSERT_TRUE(WaitFor([&] {
      const std::string screen = tmux.Screen();
      return Contains(screen, box.variable_row) && Contains(screen, box.header) &&
             Contains(screen, "Press <Enter> to continue");
    })) << "no error box for " << box.variable_row << ":\n" << tmux.Screen();
    tmux.Enter();
  }
  ASSERT_TRUE(WaitFor([this] { return Read("run.status").ends_with("\n"); }))
      << tmux.Screen();
  ASSERT_EQ("0\n", Read("run.status"));
  ExpectLongRunFiles();
  EXPECT_EQ("", Read("run.err"));
}

}  // namespace
