// Placement, status rows, checks and the error box of one variable.
#include "placement_checks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_console.h"

namespace helpbuild {
namespace {

VariableEntry MakeEntry(int32_t line, int32_t column, int32_t length = 8,
                        int32_t format_code = 1) {
  VariableEntry entry;
  // The raw line and the variable line differ, so a test can tell which of the two a label took.
  entry.raw_line = Line80("RAW -Line");
  entry.variable_line = Line80("raw            -Line");
  entry.numbers.screen_line = line;
  entry.numbers.screen_column = column;
  entry.numbers.field_length = length;
  entry.numbers.format_code = format_code;
  return entry;
}

TEST(PlaceVariable, RelativeLines) {
  struct Step {
    int32_t file_line, want;
  };
  // Each run starts with `last_line` 0. In the second run, -1 gives 0 - (-1) = 1. In the third
  // run: 5; then 0 stays 5; -2 gives 7; 3 resets the base; -1 gives 4.
  const std::vector<std::vector<Step>> kRuns = {
      {{0, 0}},
      {{-1, 1}},
      {{5, 5}, {0, 5}, {-2, 7}, {3, 3}, {-1, 4}},
  };
  for (const auto& steps : kRuns) {
    RepeatState repeat;
    DriverCounts counts;
    int32_t last_line = 0;
    for (const Step& s : steps) {
      VariableEntry entry = MakeEntry(s.file_line, 1);
      PlaceVariable(entry, 1, repeat, kMaxColumn, last_line, counts);
      EXPECT_EQ(s.want, entry.numbers.screen_line) << "file line " << s.file_line;
      EXPECT_EQ(s.want, last_line);
    }
  }
}

TEST(PlaceVariable, ColumnZeroBecomesOneNegativeStays) {
  RepeatState repeat;
  DriverCounts counts;
  int32_t last_line = 0;
  VariableEntry zero = MakeEntry(1, 0);
  PlaceVariable(zero, 1, repeat, kMaxColumn, last_line, counts);
  EXPECT_EQ(1, zero.numbers.screen_column);
  VariableEntry negative = MakeEntry(1, -3);
  PlaceVariable(negative, 2, repeat, kMaxColumn, last_line, counts);
  EXPECT_EQ(-3, negative.numbers.screen_column);
  // Column -3 with length 8 ends at column 4, within 512, so no check flags it.
  EXPECT_TRUE(CheckMessages(negative.numbers, kMaxColumn).empty());
}

TEST(PlaceVariable, LabelTakesRawLineAndMovesFirstNonLabel) {
  RepeatState repeat;
  DriverCounts counts;
  counts.first_non_label = 4;
  int32_t last_line = 0;
  VariableEntry other = MakeEntry(1, 1, 8, kFormatCodeLabel);
  PlaceVariable(other, 3, repeat, kMaxColumn, last_line, counts);
  // The label flag is set even though the first non-label variable does not move.
  EXPECT_EQ(4, counts.first_non_label);  // variable 3 is not the first
  EXPECT_EQ(1, counts.label_flag);
  EXPECT_EQ(Line80("RAW -Line"), other.variable_line);
  VariableEntry label = MakeEntry(1, 1, 8, kFormatCodeLabel);
  PlaceVariable(label, 4, repeat, kMaxColumn, last_line, counts);
  EXPECT_EQ(5, counts.first_non_label);
}

TEST(CheckMessages, EachCheckWithItsExactLine) {
  struct Case {
    const char* what;
    void (*change)(NumbersLine&);
    const char* want;
  };
  // Each case changes one field from a baseline that passes all eight checks, so exactly one
  // message is expected.
  const Case kCases[] = {
      {"real min above max",
       [](NumbersLine& n) { n.real_min = 2.0f; n.real_max = 1.0f; },
       "  REAL MIN RANGE        2.0000 GREATER THAN MAX        1.0000"},
      {"integer min above max",
       [](NumbersLine& n) { n.int_min = 11; n.int_max = -3; },
       "  INTEGER MIN RANGE    11 GREATER THAN MAX.   -3"},
      {"conversion code 23",
       [](NumbersLine& n) { n.conversion_code = 23; },
       "  INVALID CONVERSION CODE:   23"},
      {"conversion code -1",
       [](NumbersLine& n) { n.conversion_code = -1; },
       "  INVALID CONVERSION CODE:   -1"},
      {"line 801", [](NumbersLine& n) { n.screen_line = 801; },
       "  LINE NUMBER GREATER THAN 800"},
      {"length 0", [](NumbersLine& n) { n.field_length = 0; },
       "  LENGTH MUST BE 1-80 ONLY:    0"},
      {"length 81", [](NumbersLine& n) { n.field_length = 81; },
       "  LENGTH MUST BE 1-80 ONLY:   81"},
      {"column 510 length 4 (513)",
       [](NumbersLine& n) { n.screen_column = 510; n.field_length = 4; },
       "  COLUMN NUMBER+LENGTH1  513 GREATER THAN   512"},
      {"format code 0", [](NumbersLine& n) { n.format_code = 0; },
       "  FORMAT CODE IS LESS THAN 1 OR GREATER THAN 22"},
      {"format code 23", [](NumbersLine& n) { n.format_code = 23; },
       "  FORMAT CODE IS LESS THAN 1 OR GREATER THAN 22"},
  };
  for (const Case& c : kCases) {
    NumbersLine n;
    n.screen_line = 1;
    n.screen_column = 1;
    n.field_length = 8;
    n.format_code = 1;
    c.change(n);
    EXPECT_EQ(std::vector<std::string>{c.want}, CheckMessages(n, kMaxColumn))
        << c.what;
  }
}

// Every value sits on its limit and still passes: 433 + 80 - 1 = 512 is exactly the maximum
// column.
TEST(CheckMessages, LimitsThatPass) {
  NumbersLine n;
  n.real_min = n.real_max = 1.5f;
  n.int_min = n.int_max = 3;
  n.conversion_code = 22;
  n.screen_line = 800;
  n.screen_column = 433;
  n.field_length = 80;  // 433 + 80 - 1 = 512
  n.format_code = 22;
  EXPECT_TRUE(CheckMessages(n, kMaxColumn).empty());
  n.conversion_code = 0;
  n.format_code = 1;
  n.field_length = 1;
  EXPECT_TRUE(CheckMessages(n, kMaxColumn).empty());
}

TEST(CheckMessages, AllEightInCheckOrder) {
  NumbersLine n;
  n.real_min = 2.0f;
  n.real_max = 1.0f;
  n.int_min = 2;
  n.int_max = 1;
  n.conversion_code = 99;
  n.screen_line = 900;
  n.screen_column = 513;
  n.field_length = 90;
  n.format_code = 0;
  const std::vector<std::string> messages = CheckMessages(n, kMaxColumn);
  ASSERT_EQ(8u, messages.size());
  // Index 4 is check 5, the column check; index 6 is check 7, where 513 + 90 - 1 = 602.
  EXPECT_EQ("  COLUMN NUMBER GREATER THAN   512", messages[4]);
  EXPECT_EQ("  COLUMN NUMBER+LENGTH1  602 GREATER THAN   512", messages[6]);
}

class PlacementScreenTest : public ::testing::Test {
 protected:
  PlacementScreenTest() : screen(console, fields) {
    // No settings file in the test's directory: window 1-25 x 1-80, maximum
    // column 512, colour pairs (15, 0) and (0, 15).
    screen.window() = ScreenWindow{0, 24, 0, 79};
    screen.SCREEN();
  }
  FakeConsole console;
  FieldArray fields;
  Screen screen;
};

TEST_F(PlacementScreenTest, StatusRows) {
  VariableEntry entry = MakeEntry(-1, 0, 8);
  RepeatState repeat;
  DriverCounts counts;
  int32_t last_line = 4;
  PlaceAndCheck(entry, 12, repeat, screen, last_line, counts);
  EXPECT_EQ("Variable      12", console.TrimmedRow(7));
  EXPECT_EQ("raw            -Line", console.TrimmedRow(9));
  EXPECT_EQ("Line        5            Column        1", console.TrimmedRow(11));
  EXPECT_EQ("Nesting Level       1", console.TrimmedRow(13));
  // A RepeatState left as constructed shows nesting level 1 and repeating level -1 here.
  EXPECT_EQ("Repeating Level      -1", console.TrimmedRow(15));
  // Attribute 15 in column 80 shows the row was drawn across the full width in colour pair 1.
  EXPECT_EQ(15, console.AttributeAt(11, 80));  // colour pair 1, whole width
  EXPECT_EQ(5, counts.largest_line);
  // With no failed checks, ShowErrorBox returns before reading any key.
  EXPECT_EQ(0, console.keys_read());  // no errors: no box, no wait
}

TEST_F(PlacementScreenTest, ErrorBoxWaitsForEnterThenClears) {
  VariableEntry entry = MakeEntry(3, 1, 0);  // field length 0: check 6
  entry.numbers.format_code = 30;            // check 8
  RepeatState repeat;
  DriverCounts counts;
  int32_t last_line = 0;
  // 'x', 0, 72 and 27 are read and ignored, 13 ends the wait, and 'y' is never read, which makes
  // five reads.
  console.AddKeys({'x', 0, 72, 27, 13, 'y'});
  PlaceAndCheck(entry, 1, repeat, screen, last_line, counts);
  EXPECT_EQ(5, console.keys_read());  // up to the Enter key, not beyond
  for (int row = 16; row <= 24; ++row) {
    EXPECT_EQ("", console.TrimmedRow(row)) << "row " << row;
    EXPECT_EQ(15, console.AttributeAt(row, 1)) << "row " << row;
  }
  EXPECT_EQ(Line80("Found    2 errors with this variable"),
            screen.message_line(0).substr(0, 80));
  EXPECT_EQ(Line80("  LENGTH MUST BE 1-80 ONLY:    0"),
            screen.message_line(1).substr(0, 80));
  EXPECT_EQ(Line80("  FORMAT CODE IS LESS THAN 1 OR GREATER THAN 22"),
            screen.message_line(2).substr(0, 80));
  EXPECT_EQ(Line80("Press <Enter> to continue"),
            screen.message_line(3).substr(0, 80));
  // The footer keeps its full padded length of 256, beyond the 80 columns compared above.
  EXPECT_EQ(256u, screen.message_line(3).size());
  // The box went through the console before it was cleared: top border at
  // row 16, four message rows, bottom border at row 21.
  const std::vector<std::string>& writes = console.writes();
  // The expected top border is '+', 78 dashes and '+', 80 wide like the window. The header row is
  // framed by '|' in its first and last columns.
  std::string top(80, '-');
  top.front() = top.back() = '+';
  std::string header = Line80("|Found    2 errors with this variable");
  header.back() = '|';
  EXPECT_NE(writes.end(), std::find(writes.begin(), writes.end(), top));
  EXPECT_NE(writes.end(), std::find(writes.begin(), writes.end(), header));
}

}  // namespace
}  // namespace helpbuild
