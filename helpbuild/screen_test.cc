// The screen layer against the fake console: settings file, window, colour
// table, text, rectangles, boxes, keys and console message lines.
#include "screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "failure_report.h"
#include "fake_console.h"

namespace helpbuild {
namespace {

// Runs each test in a fresh empty directory.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old directory is kept so TearDown can return to it before deleting the test directory.
    old_dir_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("screen_test_" + std::to_string(::getpid()));
    // The name holds the process id; remove_all clears anything left from an earlier run with the
    // same id.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // SCREEN looks for its settings file in the current directory, so each test works inside its
    // own.
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }
  void WriteFile(const std::string& name, const std::string& contents) {
    // Binary mode keeps the "\r\n" line ends exactly as written.
    std::ofstream(name, std::ios::binary) << contents;
  }
  // A settings file with the given line 4 and keyword lines.
  void WriteSettings(const std::string& line4,
                     const std::vector<std::string>& keyword_lines = {}) {
    std::string text = "  15   0   0   0\r\n   0  15\r\n   0  15\r\n" + line4 + "\r\n";
    for (const std::string& line : keyword_lines) text += line + "\r\n";
    WriteFile("defcolor.dat", text);
  }

  std::filesystem::path old_dir_;
  std::filesystem::path dir_;
  FakeConsole console_;
  FieldArray fields_;
  // Declared after console_ and fields_, which it holds references to, so they exist when it is
  // built.
  Screen screen_{console_, fields_};
};

TEST(AttributeTest, ColourTable) {
  struct Case {
    int fg, bg, want;
  };
  // Each value is kForeground[fg] + kBackground[bg], 0 for an index outside 0-15: (6, 1) is 14 +
  // 16 = 30, (13, 2) is 0 + 32, (-1, 1) is 0 + 16.
  const Case kCases[] = {
      {0, 15, 0},   {15, 0, 15},  {0, 7, 112}, {6, 1, 30},  {7, 6, 111},
      {5, 5, 85},   {8, 0, 0},    {13, 2, 32}, {14, 14, 14}, {3, 8, 3},
      {16, 0, 0},   {-1, 1, 16},  {1, 16, 1},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, Screen::Attribute(c.fg, c.bg)) << c.fg << "," << c.bg;
  }
}

// Without a settings file the window is the largest one, so that boxes and
// their prompt show; a window given before SCREEN stays as given.
TEST_F(ScreenTest, WithoutSettingsFileWindowIsTheLargest) {
  struct Case {
    ScreenWindow given;
    int columns, rows;  // largest window
    ScreenWindow want;
  };
  // With all zeros, top and left become 1 but bottom and right stay 0, so the empty window gives
  // way to the largest; {1, 10, 1, 40} lies inside every console here and stays.
  const Case kCases[] = {
      {{0, 0, 0, 0}, 80, 25, {1, 25, 1, 80}},
      {{0, 0, 0, 0}, 132, 43, {1, 43, 1, 132}},
      {{0, 0, 0, 0}, 80, 24, {1, 24, 1, 80}},
      {{1, 10, 1, 40}, 80, 25, {1, 10, 1, 40}},
  };
  for (const Case& c : kCases) {
    // Each case needs its own console for its largest window size, and so its own Screen.
    FakeConsole console(c.columns, c.rows);
    FieldArray fields;
    Screen screen(console, fields);
    screen.window() = c.given;
    screen.SCREEN();
    const ScreenWindow& w = screen.window();
    EXPECT_EQ(c.want.top, w.top) << c.columns << "x" << c.rows;
    EXPECT_EQ(c.want.bottom, w.bottom) << c.columns << "x" << c.rows;
    EXPECT_EQ(c.want.left, w.left) << c.columns << "x" << c.rows;
    EXPECT_EQ(c.want.right, w.right) << c.columns << "x" << c.rows;
    EXPECT_EQ(512, screen.max_column());
    EXPECT_EQ(800, screen.max_line());
  }
}

TEST_F(ScreenTest, CorrectsWindowFromLineFour) {
  struct Case {
    std::string line4;
    int columns, rows;  // largest window
    ScreenWindow want;  // top, bottom, left, right
  };
  // Fields are top, bottom, left, right. "5 30 3 100" on 80 x 25: bottom and right clamp to 25 and
  // 80, top and left become 1. "0 24 0 79" on 60 x 20: 24 becomes 25 and then 20, 79 becomes 80
  // and then 60.
  const Case kCases[] = {
      {"   0  24   0  79   0   0", 80, 25, {1, 25, 1, 80}},
      {"   0  24   0  79", 60, 20, {1, 20, 1, 60}},
      {"   5  30   3 100 999 999", 80, 25, {1, 25, 1, 80}},
      {"   1  10   1  40", 80, 25, {1, 10, 1, 40}},
      {"   1  23   1  78", 80, 25, {1, 23, 1, 78}},
      // A window without rows or columns is no window: the largest one.
      {"   0   0   0   0", 80, 25, {1, 25, 1, 80}},
      {"   1   0   1   0", 120, 40, {1, 40, 1, 120}},
      {"   1  -3   1  80", 80, 25, {1, 25, 1, 80}},
      {"   1  20   1   0", 80, 25, {1, 25, 1, 80}},
      {"   1  20   1  -1", 60, 20, {1, 20, 1, 60}},
      // Top and left become 1, so a bottom above 0 always leaves rows.
      {"   9   3  50   4", 80, 25, {1, 3, 1, 4}},
  };
  for (const Case& c : kCases) {
    // WriteSettings overwrites defcolor.dat for each case in the same directory.
    WriteSettings(c.line4);
    FakeConsole console(c.columns, c.rows);
    FieldArray fields;
    Screen screen(console, fields);
    screen.SCREEN();
    EXPECT_EQ(c.want.top, screen.window().top) << c.line4;
    EXPECT_EQ(c.want.bottom, screen.window().bottom) << c.line4;
    EXPECT_EQ(c.want.left, screen.window().left) << c.line4;
    EXPECT_EQ(c.want.right, screen.window().right) << c.line4;
    EXPECT_EQ(512, screen.max_column()) << c.line4;
    EXPECT_EQ(800, screen.max_line()) << c.line4;
  }
}

TEST_F(ScreenTest, SettingsFileNameMatchedWithoutCase) {
  WriteFile("DEFCOLOR.DAT", "\n\n\n   0  24   0  79\nbackup yes\n");
  screen_.SCREEN();
  EXPECT_EQ(25, screen_.window().bottom);
  EXPECT_EQ(1, screen_.editor_settings().backup);
}

TEST_F(ScreenTest, KeywordLines) {
  // Seventeen keyword lines, the empty one included, so the last lies past the sixteen-line limit.
  WriteSettings("   0  24   0  79",
                {"backup=yes", "search yes", "search no", "delete 12", "insert -3",
                 "language french", "srchar #", "soild c:\\soil\\data",
                 "weatd = w", "Windd x", "datad 'my data'", "orbad abcdefghijklmnopqrstuvwxyz",
                 "", "progd p", "language klingon", "insert 4", "backup no"});
  screen_.SCREEN();
  const EditorSettings& s = screen_.editor_settings();
  EXPECT_EQ(1, s.backup);  // the 17th line "backup no" is never read
  // "search yes" is followed by "search no", and the later line wins.
  EXPECT_EQ(0, s.search);
  EXPECT_EQ(12, s.delete_setting);
  // "insert -3" is overwritten by "insert 4"; "language klingon" leaves the 2 of "french".
  EXPECT_EQ(4, s.insert);
  EXPECT_EQ(2, s.language);
  EXPECT_EQ('#', s.srchar);
  // Directory values are blank-padded to 80 characters, replacing the 80 NULs they start with.
  EXPECT_EQ(std::string("c:\\soil\\data") + std::string(68, ' '), s.soil_directory);
  // "weatd = w" gives the fields weatd, weatd, w.
  EXPECT_EQ("weatd" + std::string(75, ' '), s.weather_directory);
  EXPECT_EQ(std::string(80, '\0'), s.wind_directory);  // no keyword in capitals
  EXPECT_EQ("my data" + std::string(73, ' '), s.data_directory);
  // Only 30 columns count: 5 letters, a blank and 24 characters.
  EXPECT_EQ("abcdefghijklmnopqrstuvwx" + std::string(56, ' '), s.editor_directory);
  EXPECT_EQ("p" + std::string(79, ' '), s.program_directory);
}

TEST_F(ScreenTest, BackupWithBlanksAroundEqualsStaysUnchanged) {
  // As with "weatd = w", field 2 of "backup = yes" is not "yes", so backup stays 0; "search=yes"
  // does set search; "srchar" alone has a blank value.
  WriteSettings("   0  24   0  79", {"backup = yes", "search=yes", "srchar"});
  screen_.SCREEN();
  EXPECT_EQ(0, screen_.editor_settings().backup);
  EXPECT_EQ(1, screen_.editor_settings().search);
  EXPECT_EQ('\0', screen_.editor_settings().srchar);
}

TEST_F(ScreenTest, ShortOrBadSettingsFileIsAFailureReport) {
  struct Case {
    std::string contents;
    int number;
    std::string line;
  };
  const Case kCases[] = {
      {"  15   0\n   0  15\n   0  15\n", 24, ", line 4"},
      {"", 24, ", line 1"},
      {"  15   0\n   0  1x\n   0  15\n   0  24   0  79\n", 64, ", line 2"},
      {"  15   0\n   0  15\n   0  15\n   0  24   0  79   0 1.0\n", 64, ", line 4"},
      // Columns beyond those read do not matter.
      {"  15   0   0   0xx\n   0  15xx\n   0  15\n   0  24   0  79   0   0x\n", 0, ""},
  };
  for (const Case& c : kCases) {
    WriteFile("defcolor.dat", c.contents);
    FakeConsole console;
    FieldArray fields;
    Screen screen(console, fields);
    // A number of 0 marks a file that must read without a report.
    if (c.number == 0) {
      EXPECT_NO_THROW(screen.SCREEN());
      continue;
    }
    try {
      screen.SCREEN();
      ADD_FAILURE() << "no failure report for " << c.contents;
    } catch (const FailureReport& report) {
      EXPECT_EQ(c.number, report.number()) << c.contents;
      // The report names unit 20 (kSettingsUnit), the full path and the line where reading
      // stopped.
      const std::string want_file = ", unit 20, file " + (dir_ / "defcolor.dat").string() + c.line;
      EXPECT_NE(std::string::npos, report.Text().find(want_file)) << report.Text();
      EXPECT_NE(std::string::npos, report.Text().find("\nSCREEN\nQLND\n")) << report.Text();
    }
  }
}

TEST_F(ScreenTest, PutstrWritesCountCharactersInColour) {
  // Column 5 is the first written, so row 3 shows four blanks before "abcd"; the colour is
  // Attribute(6, 1) = 30, and column 9 keeps 0.
  screen_.PUTSTR(3, 5, "abcdef", 4, 6, 1);
  EXPECT_EQ("    abcd", console_.TrimmedRow(3));
  EXPECT_EQ(30, console_.AttributeAt(3, 5));
  EXPECT_EQ(30, console_.AttributeAt(3, 8));
  EXPECT_EQ(0, console_.AttributeAt(3, 9));
  // A count beyond the text writes blanks.
  screen_.PUTSTR(4, 1, "ab", 5, 15, 0);
  // Each call is one write, so the padded "ab   " is recorded whole.
  EXPECT_EQ(std::vector<std::string>({"abcd", "ab   "}), console_.writes());
  // A count of 0 or less moves the cursor and sets the colour only.
  screen_.PUTSTR(7, 9, "xyz", 0, 0, 7);
  screen_.PUTSTR(8, 2, "xyz", -3, 0, 7);
  // Neither call added a write; the last left the 0-based cursor at (1, 7) and the attribute at
  // Attribute(0, 7) = 112.
  EXPECT_EQ(2u, console_.writes().size());
  EXPECT_EQ(1, console_.cursor_x());
  EXPECT_EQ(7, console_.cursor_y());
  EXPECT_EQ(112, console_.attribute());
}

TEST_F(ScreenTest, PutchrBlanksCellAndWritesBelowRight) {
  screen_.PUTSTR(5, 1, "xxxxxxxxxxxxxxx", 15, 15, 0);
  screen_.PUTCHR(5, 10, '+', 0, 7);
  // Column 10 of row 5 is blanked; the "+" lands one row down and one column right, in the same
  // colour.
  EXPECT_EQ("xxxxxxxxx xxxxx", console_.TrimmedRow(5));
  EXPECT_EQ(112, console_.AttributeAt(5, 10));
  EXPECT_EQ('+', console_.CharAt(6, 11));
  EXPECT_EQ(112, console_.AttributeAt(6, 11));
}

TEST_F(ScreenTest, ClsBlanksRectangle) {
  for (int row = 1; row <= 4; ++row) screen_.PUTSTR(row, 1, "abcdefgh", 8, 15, 0);
  // Rows 2-3, columns 3-5: "cde" becomes blanks on both rows.
  screen_.CLS(2, 3, 3, 5, 0, 7);
  EXPECT_EQ("abcdefgh", console_.Row(1).substr(0, 8));
  EXPECT_EQ("ab   fgh", console_.Row(2).substr(0, 8));
  EXPECT_EQ("ab   fgh", console_.Row(3).substr(0, 8));
  EXPECT_EQ(112, console_.AttributeAt(3, 5));
  const size_t writes = console_.writes().size();
  // Bottom 4 lies above top 5, so the loop writes nothing.
  screen_.CLS(5, 1, 4, 80, 0, 7);
  EXPECT_EQ(writes, console_.writes().size());
}

TEST_F(ScreenTest, BoxDrawsMessageLinesInColourPairTwo) {
  WriteSettings("   0  24   0  79");
  screen_.SCREEN();
  // Pair 2 is set after SCREEN, which does not change the pairs.
  screen_.colour_pairs()[1] = {0, 7};
  // replace keeps each message line at 256 characters; BOX cuts them to width - 2.
  screen_.message_line(0).replace(0, 5, "first");
  screen_.message_line(1).replace(0, 6, "second");
  screen_.BOX(16, 1, 2, 12);
  EXPECT_EQ("+----------+", console_.TrimmedRow(16));
  EXPECT_EQ("|first     |", console_.TrimmedRow(17));
  EXPECT_EQ("|second    |", console_.TrimmedRow(18));
  // The bottom border lies on row 16 + 2 + 1 = 19.
  EXPECT_EQ("+----------+", console_.TrimmedRow(19));
  EXPECT_EQ(112, console_.AttributeAt(18, 12));

  FakeConsole small;
  FieldArray fields;
  Screen screen(small, fields);
  screen.SCREEN();  // reads the same settings: window 25 x 80
  // With no lines the bottom border sits right under the top one; width 2 gives "++".
  screen.BOX(2, 3, 0, 2);
  EXPECT_EQ("  ++", small.TrimmedRow(2));
  EXPECT_EQ("  ++", small.TrimmedRow(3));
  screen.BOX(5, 1, 1, 2);
  EXPECT_EQ("||", small.TrimmedRow(6));
}

TEST_F(ScreenTest, BoxReachingLastRowStopsOneColumnShort) {
  WriteSettings("   1  10   1  20");
  FakeConsole console(30, 15);
  FieldArray fields;
  Screen screen(console, fields);
  screen.SCREEN();
  // Nine lines reach bottom 10 - 1, so the bottom border on row 11 has 19 characters and PUTCHR
  // runs at the window corner (10, 20).
  screen.BOX(1, 1, 9, 20);  // 9 lines >= bottom 10 - 1
  EXPECT_EQ("+------------------+", console.TrimmedRow(1));
  EXPECT_EQ("+------------------", console.Row(11).substr(0, 19));
  EXPECT_EQ(' ', console.CharAt(11, 20));
  // PUTCHR at the window's bottom right: a blank there, "+" below right.
  EXPECT_EQ('+', console.CharAt(11, 21));
  // PUTCHR blanked the corner in pair 2, still the default (0, 15), whose attribute is 0.
  EXPECT_EQ(Screen::Attribute(0, 15), console.AttributeAt(10, 20));
}

TEST_F(ScreenTest, BoxOfWidthZeroWritesNothingButPutchr) {
  screen_.SCREEN();
  // Set after SCREEN, this window makes 3 lines exceed bottom - 1 = -1.
  screen_.window() = {1, 0, 1, 0};  // bottom 0, right 0
  screen_.BOX(16, 1, 3, 0);
  // Only the blank of PUTCHR(0, 0) and its "+" at (1, 1) were written.
  EXPECT_EQ(std::vector<std::string>({" ", "+"}), console_.writes());
  EXPECT_EQ('+', console_.CharAt(1, 1));
}

TEST_F(ScreenTest, GetcharGivesExtendedKeysAsZeroThenCode) {
  // After 224 comes the key's own code; a raw 0 followed by 59 reads the same way.
  console_.AddKeys({224, 72, 0, 59, 97, 13});
  const int want[] = {0, 72, 0, 59, 97, 13};
  for (int w : want) {
    // Both start with other values to show that GETCHAR sets each of them.
    int32_t key = -5, done = 0;
    screen_.GETCHAR(key, done);
    EXPECT_EQ(w, key);
    EXPECT_EQ(1, done);
  }
}

TEST_F(ScreenTest, MessageLinesBeginWithBlankAndWrapAtEighty) {
  const std::string name = "abc.drv" + std::string(1, '\0') + std::string(248, ' ');
  // 7 blanks and 256 characters make 263: lines of 80, 80 and 80, then 1 + 26 = 27 characters.
  screen_.MessageLine("       " + name);  // 263 characters
  screen_.MessageLine(" ");
  screen_.MessageLine("");
  screen_.MessageLine(std::string(79, 'x'));
  const std::vector<std::string>& lines = console_.lines();
  ASSERT_EQ(7u, lines.size());
  EXPECT_EQ(80u, lines[0].size());
  EXPECT_EQ("        abc.drv" + std::string(1, '\0'), lines[0].substr(0, 16));
  EXPECT_EQ(80u, lines[1].size());
  EXPECT_EQ(80u, lines[2].size());
  EXPECT_EQ(27u, lines[3].size());
  EXPECT_EQ(std::string(27, ' '), lines[3]);
  // " " gives a blank plus the blank; "" still gives one line.
  EXPECT_EQ("  ", lines[4]);
  EXPECT_EQ(" ", lines[5]);
  // Exactly 79 characters fit one line, because the loop stops once start reaches 79.
  EXPECT_EQ(" " + std::string(79, 'x'), lines[6]);
}

}  // namespace
}  // namespace helpbuild
