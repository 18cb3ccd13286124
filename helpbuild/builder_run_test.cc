// Runs of the whole builder: in process on the fake console, and as the real
// executable in a temporary directory (exact bytes on its standard output).
#include "builder_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_console.h"
#include "screen.h"

namespace helpbuild {
namespace {

namespace fs = std::filesystem;

std::string Blanks(size_t n) { return std::string(n, ' '); }

// Without a settings file the window is the largest one, 80 x 25 when the
// output is no terminal: it is cleared in colour pair 1, then the title.
std::string ClearedWindowAndTitle() {
  std::string out;
  for (int row = 1; row <= 25; ++row) {
    out += "\x1b[" + std::to_string(row) + ";1H\x1b[97;40m" + Blanks(80);
  }
  return out + "\x1b[1;1H\x1b[97;40mQUELLIND - Create Prompt and Help file for ORBA";
}
const std::string kTitleBytes = ClearedWindowAndTitle();
// Every way out resets the colours.
const char kResetColours[] = "\x1b[0m";

// `text` without its NUL characters, which are not sent to the terminal.
std::string WithoutNul(std::string text) {
  std::erase(text, '\0');
  return text;
}

// The console message lines of `text`: one blank, then up to 79 characters.
std::string Wrapped(const std::string& text) {
  std::string out;
  for (size_t start = 0; start == 0 || start < text.size(); start += 79) {
    out.append(" ").append(text, start, 79).append("\n");
  }
  return out;
}

// A driver file line: the 10-column label, then the text from column 11.
std::string NameLine(const std::string& label, const std::string& name) {
  return (label + Blanks(10)).substr(0, 10) + name;
}

class QuellindRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("quellind_run_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }

  static void Write(const std::string& name, const std::string& contents) {
    std::ofstream(name, std::ios::binary) << contents;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A driver file of the given lines, each ended by CR LF.
  static void WriteDriver(const std::string& name,
                          const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    Write(name, text);
  }

  struct Result {
    int status;
    std::string out;
    std::string err;
  };
  // Runs the executable in the test directory with `args` and no input.
  Result RunExe(const std::string& args) {
    const std::string command = "cd '" + dir_.string() + "' && '" QUELLIND_EXE "' " +
                                args + " </dev/null >run.out 2>run.err";
    const int raw = std::system(command.c_str());
    Result result{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read("run.out"),
                  Read("run.err")};
    fs::remove("run.out");
    fs::remove("run.err");
    return result;
  }
  // Runs in this process on `console`.
  int RunHere(const std::string& arg, FakeConsole& console, std::string* err = nullptr) {
    std::ostringstream errors;
    const int status = RunQuellind(arg, console, errors);
    if (err != nullptr) *err = errors.str();
    return status;
  }

  fs::path old_dir_;
  fs::path dir_;
};

TEST_F(QuellindRunTest, NoArgumentAborts) {
  const Result r = RunExe("");
  EXPECT_EQ(kAbortStatus, r.status);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(kTitleBytes +
                " QUELLIND aborted \n"
                "  \n"
                " PROBABLE CAUSE:\n"
                "     Driver file not found:\n" +
                " " + Blanks(79) + "\n" + " " + Blanks(79) + "\n" + " " + Blanks(79) + "\n" +
                " " + Blanks(26) + "\n" +
                "     or not entered:\n"
                "        Enter: QUELLIND drivername <Enter>\n" + kResetColours,
            r.out);
}

TEST_F(QuellindRunTest, MissingDriverAbortsWithNameWrappedAtEighty) {
  const Result r = RunExe("demo");
  EXPECT_EQ(kAbortStatus, r.status);
  // The name's NUL terminator counts in the wrapping but is not sent.
  const std::string line5 = std::string(" ") + "       demo.drv" + Blanks(63) + "\n" +
                            " " + Blanks(79) + "\n" + " " + Blanks(79) + "\n" + " " +
                            Blanks(26) + "\n";
  EXPECT_EQ(kTitleBytes +
                " QUELLIND aborted \n  \n PROBABLE CAUSE:\n     Driver file not found:\n" +
                line5 + "     or not entered:\n        Enter: QUELLIND drivername <Enter>\n" +
                kResetColours,
            r.out);
  EXPECT_FALSE(fs::exists("demo.ind"));
}

TEST_F(QuellindRunTest, MissingFormatFileAborts) {
  const std::vector<std::string> driver = {
      NameLine("FMAST", "[missing.fmt extra words"), NameLine("FPROM", "[p.pmt"),
      NameLine("FHELP", "[h.hlp"), "    1    1", NameLine("FDATA", "[d.dat")};
  WriteDriver("demo.drv", driver);
  const std::string before = Read("demo.drv");
  const Result r = RunExe("demo");
  EXPECT_EQ(kAbortStatus, r.status);
  const std::string format_field = std::string("[missing.fmt") + '\0' + "extra words" +
                                   Blanks(80 - 24);
  EXPECT_EQ(kTitleBytes + " QUELLIND aborted \n  \n PROBABLE CAUSE:\n     The format file,\n" +
                WithoutNul(Wrapped("       " + format_field)) + "     specified in \n" +
                WithoutNul(Wrapped("       demo.drv" + std::string(1, '\0') + Blanks(247))) +
                "     was not found.\n  \n" + kResetColours,
            r.out);
  EXPECT_EQ(before, Read("demo.drv"));
  // The index file, opened before the test and new, is removed again: the
  // run ended before its first record.
  EXPECT_FALSE(fs::exists("demo.ind"));
  EXPECT_FALSE(fs::exists("p.pmt"));
}

TEST_F(QuellindRunTest, NormalEndRewritesDriverFile) {
  // 27 lines: the free lines after the 25th are lost in the rewrite.
  std::vector<std::string> driver = {
      NameLine("anything", "x.fmt"), NameLine("FPROM    [", "x.pmt  "),
      NameLine("FHELP    [", "NOHELP:x.hlp"), "    5    7    9   11   12    1",
      NameLine("FDATA    [", "data.dat")};
  for (int k = 6; k <= 27; ++k) driver.push_back("free line " + std::to_string(k));
  WriteDriver("demo.drv", driver);
  Write("x.fmt", "");
  Write("demo.ind", std::string(42, 'q'));  // an earlier, longer index
  const Result r = RunExe("demo");
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ("", r.err);

  std::string want = "FMAST    [x.fmt" + Blanks(75) + "\r\n" +
                     "FPROM    [x.pmt" + Blanks(75) + "\r\n" +
                     "FHELP    [x.hlp" + Blanks(75) + "\r\n" +
                     // no variables; the first non-label variable as read;
                     // the time-date values 0 without a #TIMEDATE line
                     "    0    7    0    0    0    0\r\n" +
                     "FDATA    [data.dat" + Blanks(72) + "\r\n";
  for (int k = 6; k <= 25; ++k) {
    const std::string line = "free line " + std::to_string(k);
    want += line + Blanks(80 - line.size()) + "\r\n";
  }
  EXPECT_EQ(want, Read("demo.drv"));
  EXPECT_TRUE(fs::exists("x.pmt"));
  EXPECT_TRUE(fs::exists("x.hlp"));
  EXPECT_FALSE(fs::exists("NOHELP:x.hlp"));
  // Only the closing record, over the start of the older index.
  EXPECT_EQ("ZZZZZZZZZZZZZZZ     1" + std::string(21, 'q'), Read("demo.ind"));
  EXPECT_NE(std::string::npos,
            r.out.find(" Prompt and Help files Created Normally\n  \n"))
      << r.out;
}

// Variable entries of one help line each (four lines); `names` in order,
// variable k on screen line k, each with a real minimum above its maximum,
// an error that shows a box and waits for Enter but does not end the run.
std::string FormatOf(const std::vector<std::string>& names) {
  std::string text;
  for (size_t k = 0; k < names.size(); ++k) {
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "  50000   10000   0   0   0%4zu  10   8   3   0",
                  k + 1);
    text += names[k] + " - variable\r\nhelp of " + names[k] + "\r\nEOD\r\n" + numbers + "\r\n";
  }
  return text;
}

// A format file that would end the run ends it before any record is
// written: after a good run, the prompt, help, index and driver files stay
// the set that run left, so that the index never names a variable that a
// prompt record no longer holds. Without an earlier run no prompt or help
// file is made.
TEST_F(QuellindRunTest, FormatFileFailureLeavesTheEarlierFilesAsTheyWere) {
  const std::vector<std::string> kNames = {"TMIN", "TMAX", "SRAD", "RAIN",
                                           "WIND", "RHUM", "PEVP", "DEWP"};
  std::vector<std::string> renamed = kNames;
  renamed[1] = "TOPX";
  // The bad number is on line 28, the numbers line of the seventh entry.
  std::string bad_number = FormatOf(renamed);
  bad_number.replace(bad_number.find("   7  10   8"), 4, "   x");
  struct Case {
    const char* what;
    std::string format;
    int status;
    int line;
  };
  const Case kCases[] = {
      {"a renamed variable and a bad number on line 28", bad_number, 64, 28},
      {"the file ends among the help lines of the last entry",
       FormatOf(renamed) + "LAST - x\r\nhelp\r\n", 24, 35},
      {"the file ends before the numbers line", FormatOf(renamed) + "LAST - x\r\nEOD\r\n",
       24, 35},
      {"a time-date field that is no number", FormatOf(renamed) + "#TIMEDATE12:0\r\n", 64,
       33},
      {"a loop line with no open block", FormatOf(renamed) + "#LOOP\r\n", 161, 33},
      {"a block of many passes without an entry",
       FormatOf(renamed) + "#REPEAT 5\r\n#REPEAT 1\r\n#LOOP\r\n#LOOP\r\n", 161, 36},
  };
  const std::vector<std::string> driver = {NameLine("FMAST    [", "f.fmt"),
                                           NameLine("FPROM    [", "p.pmt"),
                                           NameLine("FHELP    [", "h.hlp"), "    1    1",
                                           NameLine("FDATA    [", "d.dat")};
  for (const bool earlier_run : {true, false}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (earlier_run ? ", after a good run" : ""));
      for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
      WriteDriver("d.drv", driver);
      if (earlier_run) {
        Write("f.fmt", FormatOf(kNames));
        FakeConsole console;  // Enter at every box
        ASSERT_EQ(0, RunHere("d", console));
        ASSERT_EQ(static_cast<int>(kNames.size()), console.keys_read());
      }
      std::vector<std::string> before;
      for (const char* name : {"d.drv", "p.pmt", "h.hlp", "d.ind"}) before.push_back(Read(name));
      Write("f.fmt", c.format);
      FakeConsole console;
      std::string err;
      EXPECT_EQ(c.status, RunHere("d", console, &err));
      EXPECT_TRUE(err.starts_with("Error (" + std::to_string(c.status) + "): ")) << err;
      EXPECT_NE(std::string::npos, err.find("f.fmt, line " + std::to_string(c.line) + "\n"))
          << err;
      // No error box waited for a key: the run ended before the first variable.
      EXPECT_EQ(0, console.keys_read());
      EXPECT_EQ(1, console.finishes());
      const char* const kFiles[] = {"d.drv", "p.pmt", "h.hlp", "d.ind"};
      for (size_t f = 0; f < std::size(kFiles); ++f) {
        EXPECT_EQ(before[f], Read(kFiles[f])) << kFiles[f];
      }
      if (!earlier_run) {
        EXPECT_FALSE(fs::exists("p.pmt"));
        EXPECT_FALSE(fs::exists("h.hlp"));
      }
    }
  }
}

TEST_F(QuellindRunTest, FivelineDriverGetsTwentyBlankFreeLines) {
  WriteDriver("d.drv", {NameLine("", "f.fmt"), NameLine("", "p.pmt"),
                        NameLine("", "h.hlp"), "", NameLine("", "")});
  Write("f.fmt", "");
  FakeConsole console;
  ASSERT_EQ(0, RunHere("d", console));
  const std::string text = Read("d.drv");
  std::string want = "FMAST    [f.fmt" + Blanks(75) + "\r\n" + "FPROM    [p.pmt" +
                     Blanks(75) + "\r\n" + "FHELP    [h.hlp" + Blanks(75) + "\r\n" +
                     "    0    1    0    0    0    0\r\n" + "FDATA    [" + Blanks(80) +
                     "\r\n";
  for (int k = 0; k < 20; ++k) want += Blanks(80) + "\r\n";
  EXPECT_EQ(want, text);
}

TEST_F(QuellindRunTest, FirstNonLabelVariableFromLineFour) {
  struct Case {
    std::string line4;
    std::string want;  // line 4 of the rewrite
  };
  const Case kCases[] = {
      {"    5    0    9", "    0    1    0    0    0    0"},
      {"    5     ", "    0    1    0    0    0    0"},
      {"    x    7", "    0    1    0    0    0    0"},
      {"    5    7    x", "    0    7    0    0    0    0"},
      {"    5    7    9    1    2    x", "    0    7    0    0    0    0"},
      {"   12   34", "    0   34    0    0    0    0"},
  };
  for (const Case& c : kCases) {
    WriteDriver("d.drv", {NameLine("", "f.fmt"), NameLine("", "p.pmt"),
                          NameLine("", "h.hlp"), c.line4, NameLine("", "")});
    Write("f.fmt", "");
    FakeConsole console;
    ASSERT_EQ(0, RunHere("d", console)) << c.line4;
    const std::string text = Read("d.drv");
    EXPECT_EQ(c.want + "\r\n", text.substr(3 * 92, 32)) << c.line4;
  }
}

TEST_F(QuellindRunTest, NamesEndAtFirstBlankUnlessTheyHoldSlashOrColon) {
  fs::create_directories("sub dir");
  WriteDriver("d.drv", {NameLine("", "f.fmt is the format"),
                        NameLine("", "./p file.pmt"), NameLine("", "sub dir/h.hlp x"),
                        "", NameLine("", "")});
  Write("f.fmt", "");
  FakeConsole console;
  std::string err;
  ASSERT_EQ(0, RunHere("d", console, &err)) << err;
  EXPECT_TRUE(fs::exists("p file.pmt"));
  EXPECT_TRUE(fs::exists("sub dir/h.hlp x"));
  // Rows 3-5 show the name fields as held, terminator included.
  EXPECT_EQ(std::string(" Reading FORMAT file:f.fmt") + '\0' + "is the format",
            console.TrimmedRow(3));
  EXPECT_EQ(" Creating PROMPT    :./p file.pmt", console.TrimmedRow(4));
  EXPECT_EQ("          HELP      :sub dir/h.hlp x", console.TrimmedRow(5));
  // The rewrite keeps the names as read.
  EXPECT_EQ("FMAST    [f.fmt is the format" + Blanks(61) + "\r\n", Read("d.drv").substr(0, 92));
}

// Every way out finishes the console (buffered output sent, colours reset,
// terminal restored) exactly once; the aborts end with status 1, so that a
// script sees that the run did not do its work.
TEST_F(QuellindRunTest, EveryWayOutFinishesTheConsole) {
  struct Case {
    const char* what;
    std::string arg;
    const char* driver;  // "" for none, "/" for a directory
    const char* format;  // nullptr for no format file
    int status;
  };
  const std::string driver = "FMAST    [f.fmt\r\nFPROM    [p.pmt\r\nFHELP    [h.hlp\r\n"
                             "    0    1\r\nFDATA    [d.dat\r\n";
  const Case kCases[] = {
      {"no argument", "", "", nullptr, kAbortStatus},
      {"no driver file", "d", "", nullptr, kAbortStatus},
      {"a directory as driver file", "d", "/", nullptr, kAbortStatus},
      {"no format file", "d", driver.c_str(), nullptr, kAbortStatus},
      {"normal end", "d", driver.c_str(), "", 0},
      {"failure report", "d", driver.c_str(), "A\r\nhelp\r\n", 24},
  };
  for (const Case& c : kCases) {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    if (std::string(c.driver) == "/") {
      fs::create_directory("d.drv");
    } else if (*c.driver != '\0') {
      Write("d.drv", c.driver);
    }
    if (c.format != nullptr) Write("f.fmt", c.format);
    FakeConsole console;
    EXPECT_EQ(c.status, RunHere(c.arg, console)) << c.what;
    EXPECT_EQ(1, console.finishes()) << c.what;
  }
}

// Without a settings file the window is the largest console window: a
// variable with errors shows its box and the line that asks for Enter.
TEST_F(QuellindRunTest, ErrorBoxShowsWithoutSettingsFile) {
  WriteDriver("d.drv", {NameLine("", "f.fmt"), NameLine("", "p.pmt"),
                        NameLine("", "h.hlp"), "", NameLine("", "")});
  Write("f.fmt", "BAD - min above max\r\nEOD\r\n  50000   10000   0   0   0   5  10   8   3   0\r\n");
  FakeConsole console(100, 30);
  console.AddKeys({'x', 13});
  ASSERT_EQ(0, RunHere("d", console));
  EXPECT_EQ(2, console.keys_read());
  const std::vector<std::string>& writes = console.writes();
  const std::string box_line = "|Press <Enter> to continue" + Blanks(73) + "|";
  EXPECT_NE(writes.end(), std::find(writes.begin(), writes.end(), box_line));
  // The cursor parked at the bottom right of the 100 x 30 window.
  EXPECT_EQ(Screen::Attribute(7, 0), console.AttributeAt(30, 100));
}

// Folders of a name that exist in other letter case are used; only the
// missing last part is created, as spelled.
TEST_F(QuellindRunTest, NewFilesInFoldersOfOtherLetterCase) {
  fs::create_directories("d2");
  fs::create_directories("out");
  WriteDriver("d2/t.drv", {NameLine("", "OUT/t.fmt"), NameLine("", "OUT/t.pmt"),
                           NameLine("", "Out/T.hlp"), "", NameLine("", "")});
  Write("out/t.fmt", "A -x\r\nhelp\r\nEOD\r\n       0       0   0   0   0   1   1   5   1   0\r\n");
  FakeConsole console;
  std::string err;
  ASSERT_EQ(0, RunHere("D2/t", console, &err)) << err;
  EXPECT_EQ(528u, fs::file_size("out/t.pmt"));
  EXPECT_EQ(320u, fs::file_size("out/T.hlp"));
  EXPECT_EQ(2u * 21, fs::file_size("d2/t.ind"));
  EXPECT_FALSE(fs::exists("OUT"));
  EXPECT_FALSE(fs::exists("D2"));
}

TEST_F(QuellindRunTest, NamesMatchedWithoutCase) {
  WriteDriver("DEMO.DRV", {NameLine("", "Fmt\\X.FMT"), NameLine("", "p.pmt"),
                           NameLine("", "h.hlp"), "", NameLine("", "")});
  fs::create_directories("fmt");
  Write("fmt/x.fmt", "");
  FakeConsole console;
  std::string err;
  ASSERT_EQ(0, RunHere("demo", console, &err)) << err;
  EXPECT_EQ("FMAST    [Fmt\\X.FMT", Read("DEMO.DRV").substr(0, 19));
  EXPECT_TRUE(fs::exists("demo.ind"));
}

TEST_F(QuellindRunTest, ColoursAndWindowFromSettingsFiles) {
  struct Case {
    std::string install;  // "" for no INSTALL.CFG
    bool monochrome;
  };
  const Case kCases[] = {
      {"", false},
      {" Color Monitor :NO and more\r\n", true},
      {" Color Monitor :NO", true},
      {" color monitor :NO\r\n", false},
      {"Color Monitor :NO\r\n", false},
  };
  for (const Case& c : kCases) {
    fs::remove("INSTALL.CFG");
    if (!c.install.empty()) Write("INSTALL.CFG", c.install);
    Write("DEFCOLOR.DAT", "  14   1\r\n   0   3\r\n   2   2\r\n   0  24   0  79   0   0\r\n");
    WriteDriver("d.drv", {NameLine("", "f.fmt"), NameLine("", "p.pmt"),
                          NameLine("", "h.hlp"), "", NameLine("", "")});
    Write("f.fmt", "");
    FakeConsole console;
    ASSERT_EQ(0, RunHere("d", console)) << c.install;
    const int pair1 = c.monochrome ? Screen::Attribute(15, 0) : Screen::Attribute(14, 1);
    const int pair2 = c.monochrome ? Screen::Attribute(0, 7) : Screen::Attribute(0, 3);
    // The whole window was cleared in pair 1; the title is in pair 1.
    EXPECT_EQ(pair1, console.AttributeAt(25, 79)) << c.install;
    EXPECT_EQ(pair1, console.AttributeAt(1, 1)) << c.install;
    EXPECT_EQ("QUELLIND - Create Prompt and Help file for ORBA", console.TrimmedRow(1));
    EXPECT_EQ(pair2, console.AttributeAt(3, 1)) << c.install;
    // The cursor parked at the window's bottom right, foreground 7 on 0.
    EXPECT_EQ(Screen::Attribute(7, 0), console.AttributeAt(25, 80)) << c.install;
  }
}

TEST_F(QuellindRunTest, FailureReportsEndTheRunWithTheirNumber) {
  struct Case {
    std::string file, contents;
    int status;
    std::string want_err;
  };
  const std::string abs = dir_.string() + "/";
  const Case kCases[] = {
      {"d.drv", "F\r\nP\r\n", 24,
       "Error (24): end of file during read, unit 24, file " + abs + "d.drv, line 3\nQLND\n"},
      {"INSTALL.CFG", "", 24,
       "Error (24): end of file during read, unit 20, file " + abs + "INSTALL.CFG, line 1\nQLND\n"},
      {"DEFCOLOR.DAT", "  15   0\r\n  x\r\n", 64,
       "Error (64): input conversion error, unit 20, file " + abs + "DEFCOLOR.DAT, line 2\nQLND\n"},
  };
  for (const Case& c : kCases) {
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    Write(c.file, c.contents);
    const Result r = RunExe("d");
    EXPECT_EQ(c.status, r.status) << c.file;
    EXPECT_EQ(c.want_err, r.err) << c.file;
  }
}

}  // namespace
}  // namespace helpbuild
