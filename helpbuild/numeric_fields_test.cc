// Numeric input fields and fixed-width number fields.
#include "numeric_fields.h"

#include <gtest/gtest.h>

namespace helpbuild {
namespace {

// Each field is read with 3 implied decimals, so digits without a point are scaled by 10^-3: "
// 12345" squeezes to "12345" and reads as 12345e-3 = 12.345. "1 2 3 4 " squeezes to "1234", which
// gives 1.234. A field of only a sign reads as 0.
TEST(ReadRealField, ValuesWithThreeImpliedDecimals) {
  struct Case {
    const char* field;
    float want;
  };
  const Case kCases[] = {
      {"   12345", 12.345f},  {"    12.5", 12.5f},   {"-1      ", -0.001f},
      {"        ", 0.0f},     {"1 2 3 4 ", 1.234f},  {"   100.0", 100.0f},
      {"    .5  ", 0.5f},     {"-       ", 0.0f},    {"   -0.1 ", -0.1f},
      {"99999999", 99999.999f}, {"  0.1   ", 0.1f},  {"+  15   ", 0.015f},
      {"- 1 .5  ", -1.5f},    {"    5.  ", 5.0f},
  };
  for (const Case& c : kCases) {
    // Seeded with -1, so a true return that stored nothing would not match the case.
    float value = -1.0f;
    EXPECT_TRUE(ReadRealField(c.field, 3, value)) << '"' << c.field << '"';
    EXPECT_EQ(c.want, value) << '"' << c.field << '"';
  }
}

TEST(ReadRealField, NoNumber) {
  // Exponents are no part of a real field: a typo such as 12-5 would
  // otherwise pass as 1.2e-7.
  for (const char* field : {"1.2.3   ", "  abc   ", "1E      ", "1E+     ",
                            "   .    ", "1,5     ", "1.5E2.1 ", "1E99    ",
                            "E5      ", "  1\t    ", "1.5E2   ", "15E2    ",
                            "1.5e-1  ", "1.5D+1  ", "12-5    ", "2.5+1   ",
                            "3-      ", "--1     ", "+-1     ", "1Q2     "}) {
    // Seeded with 7: every rejection returns before `value` is assigned, so it must still be 7.
    // The tab in "  1\t" is rejected because only blanks are squeezed out.
    float value = 7.0f;
    EXPECT_FALSE(ReadRealField(field, 3, value)) << '"' << field << '"';
    EXPECT_EQ(7.0f, value) << '"' << field << '"';
  }
}

TEST(FormatInteger, RightJustifiedOrAsterisks) {
  EXPECT_EQ("   42", FormatInteger(42, 5));
  EXPECT_EQ("  -42", FormatInteger(-42, 5));
  EXPECT_EQ("99999", FormatInteger(99999, 5));
  EXPECT_EQ("*****", FormatInteger(100000, 5));
  // -10000 is six characters with its sign, so it does not fit in width 5.
  EXPECT_EQ("*****", FormatInteger(-10000, 5));
}

TEST(FormatFixed, Rounding) {
  struct Case {
    float value;
    int width;
    int decimals;
    const char* want;
  };
  // 12345678.0f is exact and "12345678.0000" is 13 characters, so it just fits. 1.0e9f needs 15
  // characters ("1000000000.0000"), so it becomes 13 asterisks. 0.375 is an exact tie that rounds
  // up, to the even digit 8.
  const Case kCases[] = {
      {2.0f, 13, 4, "       2.0000"},
      {-3.25f, 13, 4, "      -3.2500"},
      {0.125f, 5, 2, " 0.12"},          // an exact tie goes to the even digit
      {0.375f, 5, 2, " 0.38"},
      {-0.00001f, 8, 4, "  0.0000"},    // rounds to zero: no minus sign
      {-0.5f, 6, 4, "-.5000"},          // no room for the 0
      {0.5f, 5, 4, ".5000"},
      {1.0e9f, 13, 4, "*************"},
      {12345678.0f, 13, 4, "12345678.0000"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, FormatFixed(c.value, c.width, c.decimals))
        << c.value << " " << c.width << "." << c.decimals;
  }
}

}  // namespace
}  // namespace helpbuild
