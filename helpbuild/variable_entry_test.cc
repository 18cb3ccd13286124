// Line-level rules of the format-file reader.
#include "variable_entry.h"

#include <gtest/gtest.h>

namespace helpbuild {
namespace {

// Only the leading columns decide the kind, so longer words such as "#REPEATED" and "#LOOPING"
// still match. A lower-case word, a leading blank or a cut-short word do not.
TEST(KindOf, LeadingColumnsOnly) {
  struct Case {
    const char* line;
    LineKind want;
  };
  const Case kCases[] = {
      {"#TIMEDATE1200 930", LineKind::kTimeDate},
      {"#REPEAT 3 ACROSS", LineKind::kRepeat},
      {"#REPEATED 3", LineKind::kRepeat},
      {"#LOOP", LineKind::kLoop},
      {"#LOOPING", LineKind::kLoop},
      {"#repeat 3", LineKind::kOther},
      {" #LOOP", LineKind::kOther},
      {"#TIMEDAT", LineKind::kOther},
      {"TMAX -Max temp", LineKind::kOther},
  };
  for (const Case& c : kCases) {
    // Each literal goes through Line80 first, as the reader's lines do, so short texts are padded
    // to 80 columns before the prefixes are compared.
    EXPECT_EQ(c.want, KindOf(Line80(c.line))) << c.line;
  }
}

TEST(IsEodLine, ExactUpperCaseFromColumnOne) {
  EXPECT_TRUE(IsEodLine(Line80("EOD")));
  EXPECT_TRUE(IsEodLine(Line80("EOD    ")));
  // Column 1 must hold the "E", and columns 4-80 must all be blank, which rules out "EOD." and
  // "EODX".
  EXPECT_FALSE(IsEodLine(Line80(" EOD")));
  EXPECT_FALSE(IsEodLine(Line80("eod")));
  EXPECT_FALSE(IsEodLine(Line80("EOD.")));
  EXPECT_FALSE(IsEodLine(Line80("EODX")));
}

TEST(ApplyDashRule, MovesTheDashToColumn16) {
  struct Case {
    const char* line;
    const char* want;  // the first 80 columns, trailing blanks left out
  };
  const Case kCases[] = {
      // The name loses its capitals; the moved text keeps them.
      {"TMAX -Max temp", "tmax           -Max temp"},
      {"Name-Of X1", "name           -Of X1"},
      {"NO DASH HERE", "NO DASH HERE"},
      {"-ABC", "               -ABC"},
      // D = 20: the moved text overwrites columns 16-19 of the name, and its
      // first D - 15 = 5 characters (columns 16-20) lose their capitals too.
      {"ABCDEFGHIJKLMNOPQRS-XYZW", "abcdefghijklmno-xyzw"},
  };
  // Comparing with Line80(want) means the trailing blanks of the 80-column result need not be
  // spelled out in each case.
  for (const Case& c : kCases) {
    std::string line = Line80(c.line);
    ApplyDashRule(line);
    EXPECT_EQ(Line80(c.want), line) << c.line;
  }
}

TEST(ApplyDashRule, MovedTextIsCutAfterColumn79) {
  // "-" in column 2: 79 characters set aside, 64 of them written to 16-79.
  std::string line(80, 'A');
  // "X-" then 78 A's: the dash sits in column 2, so D = 2.
  line.replace(0, 2, "X-");
  ApplyDashRule(line);
  std::string want(80, ' ');
  want[0] = 'x';
  want.replace(15, 64, std::string(64, 'A'));
  // The moved text starts with the dash, so column 16 is "-" and columns 17-79 hold 63 A's.
  // Columns 1-2 are "X" and a blank, so only the "x" changes.
  want[15] = '-';
  EXPECT_EQ(want, line);
}

TEST(Subscript, Digits) {
  struct Case {
    int32_t level, outer, pass;
    const char* want;
  };
  // 9999 and 999 are the largest numbers kept, and 10000 or 1000 gives an empty text. Level 4
  // gives the same form as level 3, since only level 2 is treated apart.
  const Case kCases[] = {
      {2, 0, 1, "(1)"},        {2, 0, 10, "(10)"},     {2, 0, 9999, "(9999)"},
      {2, 0, 10000, ""},       {3, 7, 1200, "(7,1200)"}, {3, 1, 2, "(1,2)"},
      {4, 999, 9999, "(999,9999)"}, {3, 1000, 1, ""},  {3, 1, 10000, ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, Subscript(c.level, c.outer, c.pass))
        << c.level << " " << c.outer << " " << c.pass;
  }
}

TEST(WriteSubscript, OverwritesFromFirstBlankOrParenthesis) {
  struct Case {
    const char* line;
    const char* subscript;
    const char* want;
  };
  const Case kCases[] = {
      {"TEMP", "(3)", "TEMP(3)"},
      {"TEMP(1)", "(3)", "TEMP(3)"},
      {"TEMP(12)", "(3)", "TEMP(3))"},  // overwritten, not inserted
      {"ABCDEFGH", "(3)", "ABCDEFGH"},   // no blank or "(" in columns 1-8
      {"ABCDEFG", "(1,1200)", "ABCDEFG(1,1200)"},
      // Ten characters from column 8 reach column 17, over the dash rule's
      // "-" in column 16.
      {"ABCDEFG        -Text", "(100,1000)", "ABCDEFG(100,1000)ext"},
  };
  // "TEMP(12)" keeps its last ")" because the three characters of "(3)" overwrite "(12" rather
  // than replacing the whole old subscript.
  for (const Case& c : kCases) {
    std::string line = Line80(c.line);
    WriteSubscript(line, c.subscript);
    EXPECT_EQ(Line80(c.want), line) << c.line;
  }
}

TEST(ReadNumbersLine, FixedColumns) {
  //                            1-8     9-16   17  21  25  29  33  37  41  45
  const std::string line = Line80("   -1500  1000.5   1  10   7  -1   5   8   4   2");
  // The real fields take 3 implied decimals when there is no point: "   -1500" reads as -1.5,
  // while "  1000.5" keeps its own point.
  NumbersLine n;
  ASSERT_TRUE(ReadNumbersLine(line, n));
  EXPECT_EQ(-1.5f, n.real_min);
  EXPECT_EQ(1000.5f, n.real_max);
  EXPECT_EQ(1, n.int_min);
  EXPECT_EQ(10, n.int_max);
  EXPECT_EQ(7, n.conversion_code);
  EXPECT_EQ(-1, n.screen_line);
  EXPECT_EQ(5, n.screen_column);
  EXPECT_EQ(8, n.field_length);
  EXPECT_EQ(4, n.format_code);
  EXPECT_EQ(2, n.zero_option);
}

TEST(ReadNumbersLine, ShortLineReadsAsBlanksAndBadFieldFails) {
  NumbersLine n;
  n.zero_option = 9;
  // "       1" in columns 1-8 with 3 implied decimals gives 0.001. Every other field is blank and
  // reads as 0, overwriting the 9 set before.
  ASSERT_TRUE(ReadNumbersLine(Line80("       1"), n));
  EXPECT_EQ(0.001f, n.real_min);
  EXPECT_EQ(0, n.zero_option);
  // Columns 17-20 are "   x", so integer field 1 fails and the whole line fails.
  EXPECT_FALSE(ReadNumbersLine(Line80("       1       2   x"), n));
  // A real field with two points is no number.
  EXPECT_FALSE(ReadNumbersLine(Line80("  1.2.3 "), n));
  // Columns after 48 are not read.
  EXPECT_TRUE(ReadNumbersLine(Line80(std::string(48, ' ') + "junk"), n));
}

TEST(ReadTimeDate, TwoFieldsOfFourColumns) {
  int32_t a = -1, b = -1;
  ASSERT_TRUE(ReadTimeDate(Line80("#TIMEDATE1200 930"), a, b));
  EXPECT_EQ(1200, a);
  EXPECT_EQ(930, b);
  // The field boundaries do not move with the text: columns 10-13 hold " 120" and 14-17 hold "0",
  // and blanks inside a field are passed over.
  ASSERT_TRUE(ReadTimeDate(Line80("#TIMEDATE 1200"), a, b));
  EXPECT_EQ(120, a);
  EXPECT_EQ(0, b);
  // The colon in columns 10-13 makes the first field fail, and the outputs keep 120 and 0 from the
  // read before.
  EXPECT_FALSE(ReadTimeDate(Line80("#TIMEDATE12:0"), a, b));
}

}  // namespace
}  // namespace helpbuild
