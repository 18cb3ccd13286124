// Fixed-point, integer and text fields of the output records.
#include "fixed_point.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace weather {
namespace {

TEST(FormatFixedTest, Renderings) {
  struct Case { float value; int width; int decimals; const char* want; };
  const float kInf = std::numeric_limits<float>::infinity();
  const Case kCases[] = {
      {-45.678f, 6, 2, "-45.68"},
      {-100.0f, 6, 2, "******"},      // needs 7 columns
      {10000.0f, 6, 1, "******"},     // "10000.0" needs 7
      {9999.9f, 6, 1, "9999.9"},
      {0.0f, 6, 2, "  0.00"},
      {0.0f, 6, 3, " 0.000"},
      {-0.0f, 6, 2, "  0.00"},
      {-0.001f, 6, 2, "  0.00"},      // rounds to zero: no minus
      {-0.004f, 6, 3, "-0.004"},
      {0.125f, 5, 2, " 0.12"},        // exact tie to the even digit
      {0.375f, 5, 2, " 0.38"},
      {2.5f, 6, 0, "    2."},
      {0.5f, 4, 3, ".500"},           // no room for the leading 0
      {-0.5f, 5, 3, "-.500"},
      {-0.5f, 4, 3, "****"},
      {999.0f, 10, 3, "   999.000"},  // a missing marker as it stands
      {123.45f, 8, 2, "  123.45"},
      {812.25f, 10, 1, "     812.2"},
      {0.35f, 6, 1, "   0.3"},        // the float lies below 0.35
      {kInf, 6, 2, "******"},
      {-kInf, 6, 2, "******"},
      {std::nanf(""), 8, 2, "********"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, FormatFixed(c.value, c.width, c.decimals))
        << c.value << " in " << c.width << "." << c.decimals;
  }
}

// The integer rendering against "%.*f" for each field of the output files:
// every multiple of 1/1024 up to 256 in magnitude (ties of 1, 2 and 3
// decimals among them), then random bit patterns. bench/fixed_point_check
// runs the same comparison on all 2^32 patterns.
TEST(FormatFixedTest, MatchesPrintf) {
  struct Field { int width, decimals; };
  const Field kFields[] = {{6, 1}, {6, 2}, {6, 3}, {8, 2}, {10, 1}, {10, 3},
                           {4, 3}, {5, 0}};
  std::vector<float> values;
  for (int k = -(1 << 18); k <= (1 << 18); ++k) values.push_back(k / 1024.0f);
  std::mt19937 random(7);
  for (int i = 0; i < 100000; ++i) {
    values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
  }
  for (float value : values) {
    for (const Field& f : kFields) {
      std::string want;
      AppendFixedByPrintf(want, value, f.width, f.decimals);
      ASSERT_EQ(want, FormatFixed(value, f.width, f.decimals))
          << std::bit_cast<uint32_t>(value) << " in " << f.width << "."
          << f.decimals;
    }
  }
}

TEST(FormatIntegerTest, RightJustifiedOrAsterisks) {
  struct Case { int64_t value; int width; const char* want; };
  const Case kCases[] = {
      {1990, 4, "1990"}, {7, 4, "   7"},   {-12, 4, " -12"},
      {10000, 4, "****"}, {-999, 4, "-999"}, {-1000, 4, "****"},
      {0, 4, "   0"},
      {INT64_MIN, 20, "-9223372036854775808"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, FormatInteger(c.value, c.width)) << c.value;
  }
}

TEST(AppendTextTest, RightJustifiesAndCuts) {
  struct Case { const char* text; int width; const char* want; };
  const Case kCases[] = {
      {"TMX", 4, " TMX"}, {"SDMX", 4, "SDMX"}, {"", 5, "     "},
      {"*****", 5, "*****"}, {"ABCDEF", 4, "ABCD"},
  };
  for (const Case& c : kCases) {
    std::string out("|");
    AppendText(out, c.text, c.width);
    EXPECT_EQ(std::string("|") + c.want, out) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace weather
