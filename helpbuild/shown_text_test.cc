// Text from files as the screen and the failure reports show it.
#include "shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "failure_report.h"

namespace helpbuild {
namespace {

// Hex bytes of `text`, for the messages of failed expectations.
std::string Hex(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : text) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
    hex += ' ';
  }
  return hex;
}

std::string OnScreen(const std::string& text) {
  std::string shown;
  ShowText(text, NulBytes::kDropped,
           [&shown](std::string_view piece) { shown.append(piece); });
  return shown;
}

TEST(ShownTextTest, ControlBytesShowAsOneSubstituteEach) {
  struct Case {
    std::string text;
    std::string report;  // ShownText
    std::string screen;  // ShowText with NUL bytes dropped
  };
  const Case kCases[] = {
      {"plain text ~", "plain text ~", "plain text ~"},
      {"f\x1b]2;T\x07\x1b[?1049h", "f?]2;T??[?1049h", "f?]2;T??[?1049h"},
      {"\x01\t\n\r\x1a\x1b\x1f\x7f", "????????", "????????"},
      {std::string("x\0y", 3), "x?y", "xy"},
      // C1 controls in UTF-8: two bytes, one substitute.
      {"a\xc2\x80" "b\xc2\x9b" "6n\xc2\x9f", "a?b?6n?", "a?b?6n?"},
      // NUL bytes between the two reach no terminal: the screen judges the
      // rest without them.
      {std::string("\xc2\0\x9b", 3), "\xc2??", "?"},
      // A lone byte 0x80-0x9F is a C1 control on an 8-bit terminal.
      {"A\x9b" "2J", "A?2J", "A?2J"},
      {"\x80\x9f", "??", "??"},
      // ... also after a cut or ill-formed character, whose other bytes pass.
      {"\xe2\x80" "A", "\xe2?A", "\xe2?A"},
      {"\xe0\x80\x9b", "\xe0??", "\xe0??"},          // overlong form
      {"\xed\xa0\x80", "\xed\xa0?", "\xed\xa0?"},    // surrogate
      {"\xf4\x90\x80\x80", "\xf4???", "\xf4???"},  // beyond U+10FFFF
      {"\xc2\x7f\xc2", "\xc2?\xc2", "\xc2?\xc2"},
      // Well-formed UTF-8 passes, continuation bytes 80-9F included.
      {"\xc2\xa0\xc3\xa9\xe2\x80\x9c\xe2\x94\x80\xf0\x9f\x98\x80",
       "\xc2\xa0\xc3\xa9\xe2\x80\x9c\xe2\x94\x80\xf0\x9f\x98\x80",
       "\xc2\xa0\xc3\xa9\xe2\x80\x9c\xe2\x94\x80\xf0\x9f\x98\x80"},
      // Bytes A0-FF outside UTF-8 are printable on an 8-bit terminal.
      {"\xa0\xe9\xff", "\xa0\xe9\xff", "\xa0\xe9\xff"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.report, ShownText(c.text)) << Hex(c.text);
    EXPECT_EQ(c.screen, OnScreen(c.text)) << Hex(c.text);
  }
}

// Every line of a report, the file name and the trace included, shows its
// control bytes as substitutes; only the report's own line ends stay.
TEST(ShownTextTest, FailureReportShowsFileBytesSafely) {
  const FailureReport report = FailureReport::ForFile(
      kInputConversionError, "input conversion error", 22,
      "/d/f\x1b]2;T\x07\n\x9b" "2J\xc3\xa9.fmt", 4, {"QL\x1bND"});
  EXPECT_EQ("Error (64): input conversion error, unit 22, file /d/f?]2;T???2J\xc3\xa9.fmt"
            ", line 4\nQL?ND\n",
            report.Text());
}

}  // namespace
}  // namespace helpbuild
