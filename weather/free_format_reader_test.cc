// Free-format reading of the station input files.
#include "free_format_reader.h"

#include <array>
#include <limits>

#include <gtest/gtest.h>

namespace weather {
namespace {

using Values = std::array<float, 4>;

// Each case gets its own reader over its own bytes, so no case sees another's read position. A
// status other than kOk still has its year and values checked, which shows exactly which items
// were stored before the failure.
TEST(FreeFormatReaderTest, ReadsOneRecordPerRead) {
  struct Case {
    const char* name;
    const char* bytes;
    ReadStatus want_status;
    int32_t want_year;
    Values want;
  };
  // Every read starts from year 77 and values {7, 7, 7, 7}.
  const Case kCases[] = {
      {"blanks", "1990 1 2 3 4\n", ReadStatus::kOk, 1990, {1, 2, 3, 4}},
      {"tabs and commas", "1990,1.5\t2 ,3,\t4\n", ReadStatus::kOk, 1990,
       {1.5f, 2, 3, 4}},
      {"over several lines, blank lines skipped", "1990 1\n\n  \t\n2\r\n3 4",
       ReadStatus::kOk, 1990, {1, 2, 3, 4}},
      {"numbers after the last are ignored", "1990 1 2 3 4 5 6\n",
       ReadStatus::kOk, 1990, {1, 2, 3, 4}},
      {"slash ends the read early", "1990 1 2/ 3 4\n", ReadStatus::kOk, 1990,
       {1, 2, 7, 7}},
      {"slash at once", "/\n1 2 3 4 5\n", ReadStatus::kOk, 77, {7, 7, 7, 7}},
      {"slash on a later line", "1990 1\n 2 /\n", ReadStatus::kOk, 1990,
       {1, 2, 7, 7}},
      {"empty item between commas", "1990,1,,3,4\n", ReadStatus::kOk, 1990,
       {1, 7, 3, 4}},
      {"exponents and signs", "+1990 -1.5E2 2d1 .5 -3.\n", ReadStatus::kOk,
       1990, {-150, 20, 0.5f, -3}},
      {"empty file", "", ReadStatus::kEndOfFile, 77, {7, 7, 7, 7}},
      {"end inside the record keeps what was read", "1990 1 2\n",
       ReadStatus::kEndOfFile, 1990, {1, 2, 7, 7}},
      {"0x1A line ends the file", "1990 1\n\x1A\n3 4\n",
       ReadStatus::kEndOfFile, 1990, {1, 7, 7, 7}},
      {"0x1A inside a line is no end", "1990 1 2 3 \x1A\n",
       ReadStatus::kConversionError, 1990, {1, 2, 3, 7}},
      {"letters", "1990 1 x 3 4\n", ReadStatus::kConversionError, 1990,
       {1, 7, 7, 7}},
      {"fraction in the year", "1990.0 1 2 3 4\n",
       ReadStatus::kConversionError, 77, {7, 7, 7, 7}},
      {"two signs in the year", "+-1990 1 2 3 4\n",
       ReadStatus::kConversionError, 77, {7, 7, 7, 7}},
      {"year beyond 32 bits", "2147483648 1 2 3 4\n",
       ReadStatus::kConversionError, 77, {7, 7, 7, 7}},
      {"beyond the float range", "1990 1 1e39 3 4\n",
       ReadStatus::kConversionError, 1990, {1, 7, 7, 7}},
      {"no inf or nan", "1990 inf nan 3 4\n", ReadStatus::kConversionError,
       1990, {7, 7, 7, 7}},
      {"no hexadecimal", "1990 0x10 2 3 4\n", ReadStatus::kConversionError,
       1990, {7, 7, 7, 7}},
      {"exponent without digits", "1990 1E 2 3 4\n",
       ReadStatus::kConversionError, 1990, {7, 7, 7, 7}},
      {"stray CR is no blank", "1990 1 2 3\r4\n",
       ReadStatus::kConversionError, 1990, {1, 2, 7, 7}},
  };
  for (const Case& c : kCases) {
    FreeFormatReader reader(c.bytes);
    int32_t year = 77;
    Values values = {7, 7, 7, 7};
    // The four-element array binds to std::span<float>, so one read takes the year and then four
    // floats. The case name tags any failing expectation with the input that caused it.
    EXPECT_EQ(c.want_status, reader.Read(&year, values)) << c.name;
    EXPECT_EQ(c.want_year, year) << c.name;
    // The arrays are compared whole, so an item the read never reached must still hold 7.
    EXPECT_EQ(c.want, values) << c.name;
  }
}

TEST(FreeFormatReaderTest, EachReadStartsOnANewLine) {
  // The leftover "9 9" on the first line and "/ 8" on the third are never read, because every read
  // moves to the line after the one it ended on.
  FreeFormatReader reader("1 2 3 9 9\n4 5\n6 / 8\n10 11 12\n");
  std::array<float, 3> values{};
  ASSERT_EQ(ReadStatus::kOk, reader.Read(nullptr, values));
  EXPECT_EQ((std::array<float, 3>{1, 2, 3}), values);
  ASSERT_EQ(ReadStatus::kOk, reader.Read(nullptr, values));  // two lines
  EXPECT_EQ((std::array<float, 3>{4, 5, 6}), values);
  ASSERT_EQ(ReadStatus::kOk, reader.Read(nullptr, values));  // skips "/ 8"
  EXPECT_EQ((std::array<float, 3>{10, 11, 12}), values);
  // After the last line every read reports kEndOfFile, and the repeated call shows the end does
  // not reset.
  EXPECT_EQ(ReadStatus::kEndOfFile, reader.Read(nullptr, values));
  EXPECT_EQ(ReadStatus::kEndOfFile, reader.Read(nullptr, values));
}

TEST(FreeFormatReaderTest, DecimalInputRoundsOnce) {
  // 0.1 and 1.15 as floats directly, not through a double.
  FreeFormatReader reader("0.1 1.15 16777217 3.4028235e38\n");
  std::array<float, 4> values{};
  ASSERT_EQ(ReadStatus::kOk, reader.Read(nullptr, values));
  EXPECT_EQ(0.1f, values[0]);
  EXPECT_EQ(1.15f, values[1]);
  // 16777217 lies exactly halfway between the floats 16777216 and 16777218, and
  // round-to-nearest-even gives 16777216.
  EXPECT_EQ(16777216.0f, values[2]);
  // 3.4028235e38 is slightly above the largest float but below the midpoint to the next power of
  // two, so it rounds to the maximum instead of failing as out of range.
  EXPECT_EQ(std::numeric_limits<float>::max(), values[3]);
}

TEST(FreeFormatReaderTest, ReadLineDropsCrBeforeLfOnly) {
  FreeFormatReader reader("ab\r\n\r\ncd\r\rx\nlast");
  std::string_view line;
  // "ab" loses the CR before its LF, and the second "\r\n" gives an empty line. In "cd\r\rx"
  // neither CR sits directly before the LF, so both are kept, and "last" counts as a line without
  // an LF.
  const char* kWant[] = {"ab", "", "cd\r\rx", "last"};
  for (const char* want : kWant) {
    ASSERT_TRUE(reader.ReadLine(&line)) << want;
    EXPECT_EQ(want, line);
  }
  // The bytes are used up after "last", so the next call returns false.
  EXPECT_FALSE(reader.ReadLine(&line));
}

}  // namespace
}  // namespace weather
