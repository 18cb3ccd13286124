// Reading the driver file (names, NOHELP:, line 4) and its 25-line rewrite.
#include "driver_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "failure_report.h"

namespace helpbuild {
namespace {

class DriverFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID in the name keeps test binaries that run at the same time from sharing one
    // driver file.
    path_ = (std::filesystem::temp_directory_path() /
             ("driver_file_test_" + std::to_string(::getpid()) + ".drv"))
                .string();
  }
  void TearDown() override { std::filesystem::remove(path_); }
  void Write(const std::string& contents) {
    // Binary mode writes the CR LF line ends of the cases byte for byte.
    std::ofstream(path_, std::ios::binary) << contents;
  }
  std::string path_;
};

TEST_F(DriverFileTest, LineFourStopsAtFirstCountThatIsNoInteger) {
  struct Case {
    std::string line4;
    DriverCounts want;  // variable count, first non-label, largest, td1, td2, label
  };
  const Case kCases[] = {
      {"    3    7    9   11   12    1", {3, 7, 9, 11, 12, 1}},
      {"    3    0", {3, 0, 0, 0, 0, 0}},
      {"    3     ", {3, 0, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0}},
      {"  x 3    7    9", {1, 1, 1, 0, 0, 0}},
      {"    3    x    9", {3, 1, 1, 0, 0, 0}},
      {"    3    7   x9   11", {3, 7, 1, 0, 0, 0}},
      {"    3    7    9   11   1.    1", {3, 7, 9, 11, 0, 0}},
      {"   -2   -4 1 2 ", {-2, -4, 12, 0, 0, 0}},
  };
  for (const Case& c : kCases) {
    Write("F\nP\nH\n" + c.line4 + "\r\nD\n");
    const DriverRecord record = ReadDriverFile(path_);
    const DriverCounts& got = record.counts;
    EXPECT_EQ(c.want.variable_count, got.variable_count) << c.line4;
    EXPECT_EQ(c.want.first_non_label, got.first_non_label) << c.line4;
    EXPECT_EQ(c.want.largest_line, got.largest_line) << c.line4;
    EXPECT_EQ(c.want.time_date_1, got.time_date_1) << c.line4;
    EXPECT_EQ(c.want.time_date_2, got.time_date_2) << c.line4;
    EXPECT_EQ(c.want.label_flag, got.label_flag) << c.line4;
  }
}

TEST_F(DriverFileTest, NamesFromColumnsElevenToEighty) {
  const std::string long_name(80, 'n');
  // "short" gives a blank prompt name, and "LABEL....." is exactly ten characters, so the data
  // name starts right after it.
  Write("FMAST    [fmt.fmt\r\n"
        "short\r\n"
        "FHELP    [NOHELP:help.hlp\r\n"
        "    1\r\n"
        "LABEL.....data with blanks  \r\n" +
        std::string(10, 'x') + long_name + "\r\n");
  const DriverRecord record = ReadDriverFile(path_);
  EXPECT_EQ("fmt.fmt" + std::string(73, ' '), record.format_name);
  EXPECT_EQ(std::string(80, ' '), record.prompt_name);
  // "NOHELP:" stands in columns 11-17 here, so it is removed and "help.hlp" is kept.
  EXPECT_EQ("help.hlp" + std::string(72, ' '), record.help_name);
  EXPECT_EQ("data with blanks" + std::string(64, ' '), record.data_name);
  // The free line of 90 characters is cut to its first 80.
  EXPECT_EQ(std::string(10, 'x') + std::string(70, 'n'), record.free_lines[0]);
  EXPECT_EQ(std::string(80, ' '), record.free_lines[1]);
}

TEST(NoHelpTest, OnlyExactUpperCasePrefixIsRemoved) {
  struct Case {
    std::string field;
    std::string want;
  };
  const Case kCases[] = {
      {"NOHELP:x.hlp", "x.hlp"},
      {"NOHELP:", ""},
      {"nohelp:x.hlp", "nohelp:x.hlp"},
      {" NOHELP:x.hlp", " NOHELP:x.hlp"},
      {"NOHELPx.hlp", "NOHELPx.hlp"},
  };
  for (const Case& c : kCases) {
    // Each field is padded to 80 characters, as a name field is when it is read, so "NOHELP:"
    // alone gives 80 blanks.
    const std::string field = c.field + std::string(80 - c.field.size(), ' ');
    EXPECT_EQ(c.want + std::string(80 - c.want.size(), ' '), WithoutNoHelp(field))
        << c.field;
  }
}

TEST(TerminatedNameTest, CutAtFirstBlankUnlessPathOrDrive) {
  struct Case {
    std::string field;
    std::string want;
  };
  // A field with no blank, such as "abcdefghi", is returned unchanged.
  const Case kCases[] = {
      {"a b.fmt  ", std::string("a\0b.fmt  ", 9)},
      {"ab.fmt   ", std::string("ab.fmt\0  ", 9)},
      {"dir/a b  ", "dir/a b  "},
      {"c:a b    ", "c:a b    "},
      {"dir\\a b  ", std::string("dir\\a\0b  ", 9)},
      {"abcdefghi", "abcdefghi"},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.want, TerminatedName(c.field)) << c.field;
}

TEST_F(DriverFileTest, MissingLinesAreFailureReports) {
  struct Case {
    std::string contents;
    std::string line;
  };
  const Case kCases[] = {
      {"F\nP\n", ", line 3"}, {"F\nP\nH\n", ", line 4"}, {"F\nP\nH\n 1\n", ", line 5"},
      {"", ", line 1"},
  };
  for (const Case& c : kCases) {
    Write(c.contents);
    try {
      ReadDriverFile(path_);
      ADD_FAILURE() << "no failure report for " << c.contents;
    } catch (const FailureReport& report) {
      // The temporary path is already absolute, so AbsolutePath leaves it as it is, and the single
      // trace line "QLND" follows the report line.
      EXPECT_EQ("Error (24): end of file during read, unit 24, file " + path_ + c.line +
                    "\nQLND\n",
                report.Text());
    }
  }
}

TEST(DriverFileLinesTest, CountsThatDoNotFitShowAsterisks) {
  DriverRecord record;
  record.format_name = record.prompt_name = record.help_name = record.data_name =
      std::string(80, ' ');
  record.free_lines.fill(std::string(80, ' '));
  // These values sit on both sides of the five-column limit: 99999 and -9999 fit, while 100000 and
  // -10000 do not.
  const DriverCounts counts{100000, 99999, -9999, -10000, 0, 1};
  const std::vector<std::string> lines = DriverFileLines(record, counts);
  ASSERT_EQ(25u, lines.size());
  EXPECT_EQ("*****99999-9999*****    0    1", lines[3]);
}

}  // namespace
}  // namespace helpbuild
