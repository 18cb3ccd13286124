// How reports show text from files: no byte that could drive a terminal.
#include "failure_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace tabletools {
namespace {

// Bytes as a C-string literal for the messages of failed cases.
std::string Escaped(const std::string& bytes) {
  std::string s;
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      s += static_cast<char>(c);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      s += hex;
    }
  }
  return s;
}

TEST(FailureReportTest, ShownTextReplacesEveryControl) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  const Case kCases[] = {
      {"plain text 1.5E+07", "plain text 1.5E+07"},
      {std::string("a\0b", 3), "a?b"},
      {"\x01\x09\x0a\x0d\x1b\x1f", "??????"},
      {"\x7f" "DEL", "?DEL"},
      // Retitles the terminal and switches it to the alternate screen.
      {"\x1b]2;T\x07\x1b[?1049h", "?]2;T??[?1049h"},
      // C1 controls in UTF-8: two bytes, one "?".
      {"x\xc2\x80y\xc2\x9b" "2J", "x?y?2J"},
      // 0x80-0x9F outside a well-formed character: one "?" each.
      {"A\x9b" "2J", "A?2J"},
      {"\x80\x9f", "??"},
      {"\xc2", "\xc2"},              // a lead byte alone shows as it is (no control)
      {"\xe2\x82", "\xe2?"},         // a cut character: its 0x82 alone
      {"\xe0\x80\x80", "\xe0??"},    // an overlong form is not well-formed
      {"\xed\xa0\x80", "\xed\xa0?"},  // nor is a surrogate
      {"\xc0\x9b", "\xc0?"},         // nor a two-byte overlong 0x1B
      // Well-formed UTF-8 stays, also where a continuation byte lies in
      // 0x80-0x9F; Latin-1 letters (0xA0-0xFF) alone stay too.
      {"caf\xc3\xa9 \xc4\x9b \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0",
       "caf\xc3\xa9 \xc4\x9b \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0"},
      {"Z\xfcrich", "Z\xfcrich"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Escaped(c.shown), Escaped(ShownText(c.bytes))) << Escaped(c.bytes);
  }
}

TEST(FailureReportTest, ShownColumnFollowsTheShownText) {
  struct Case {
    std::string bytes;
    size_t offset;
    size_t column;
  };
  const Case kCases[] = {
      {"abcdef", 4, 4},
      {"\x1b[?1049h", 5, 5},        // one "?" per single-byte control
      {"ab\xc2\x9b" "cd", 2, 2},   // the C1 control itself
      {"ab\xc2\x9b" "cd", 3, 2},   // its second byte: the same "?"
      {"ab\xc2\x9b" "cd", 4, 3},   // after it: one column less than bytes
      {"\xc3\xa9x", 2, 2},          // well-formed UTF-8 counts its bytes
      {"ab", 5, 5},                 // past the end: blanks count on
      {"\xc2\x80", 4, 3},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.column, ShownColumn(c.bytes, c.offset)) << Escaped(c.bytes) << " at " << c.offset;
  }
}

TEST(FailureReportTest, PrintedReportShowsNoControls) {
  FailureReport r;
  r.level = kLevelSerious;
  r.message = "Read error in READ, unit 21, file /w/\x1b[2Jx.dat: input/output error";
  r.details = {"row \x07\xc2\x9b", "    ?"};
  r.trace = {"ReadCellRow"};
  std::ostringstream err;
  PrintFailureReport(r, err);
  EXPECT_EQ(
      "Serious (12): Read error in READ, unit 21, file /w/?[2Jx.dat: input/output error\n"
      "row ??\n    ?\nTrace:\n  ReadCellRow\n",
      err.str());
}

}  // namespace
}  // namespace tabletools
