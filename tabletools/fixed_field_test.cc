// Fixed-point rendering in 12 columns with 2 decimals.
#include "fixed_field.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace tabletools {
namespace {

std::string Format(float value, int width = 12, int decimals = 2) {
  std::string out(static_cast<size_t>(width), '?');
  FormatFixedField(value, width, decimals, out.data());
  return out;
}

TEST(FormatFixedFieldTest, WorkedExamples) {
  struct Case {
    float value;
    const char* want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case kCases[] = {
      {0.0f, "        0.00"},
      {-0.0f, "        0.00"},
      {1.0f, "        1.00"},
      {0.125f, "        0.13"},        // exact tie, away from zero
      {-0.125f, "       -0.13"},
      {0.375f, "        0.38"},
      {1.005f, "        1.00"},        // the float is 1.00499999523...
      {-0.001f, "        0.00"},       // rounds to zero: no sign
      {-0.005f, "        0.00"},       // the float is -0.00499999988...
      {0.05f, "        0.05"},
      {1234567.89f, "  1234567.88"},   // the float is 1234567.875
      {123456789.0f, "123456792.00"},  // 9 significant digits, then zeros
      {987654321.0f, "987654336.00"},
      {99999992.0f, " 99999992.00"},
      {-99999992.0f, "-99999992.00"},
      {-100000000.0f, "************"},
      {999999936.0f, "999999936.00"},
      {999999999.0f, "************"},  // the float is 1e9
      {1e9f, "************"},
      {3e38f, "************"},
      {16777216.0f, " 16777216.00"},
      {1e-45f, "        0.00"},
      {nan, "NaN         "},
      {-nan, "-NaN        "},
      {inf, "Inf         "},
      {-inf, "-Inf        "},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.want, Format(c.value)) << c.value;
}

TEST(FormatFixedFieldTest, NarrowFieldsDropTheLeadingZeroThenUseAsterisks) {
  EXPECT_EQ("0.13", Format(0.125f, 4, 2));
  EXPECT_EQ(".13", Format(0.125f, 3, 2));
  EXPECT_EQ("-.13", Format(-0.125f, 4, 2));
  EXPECT_EQ("**", Format(0.125f, 2, 2));
  EXPECT_EQ("***", Format(-std::numeric_limits<float>::infinity(), 3, 2));
}

// Reference rendering from the exact decimal expansion of the float (glibc
// prints it exactly), rounded by hand on the digit string.
std::string ReferenceFormat(float value) {
  if (std::isnan(value)) return std::signbit(value) ? "-NaN        " : "NaN         ";
  if (std::isinf(value)) return std::signbit(value) ? "-Inf        " : "Inf         ";
  char exact[400];
  std::snprintf(exact, sizeof exact, "%.160f", std::fabs(static_cast<double>(value)));
  std::string s = exact;
  const size_t point = s.find('.');
  std::string digits = s.substr(0, point) + s.substr(point + 1);  // value = digits * 10^-160
  const int frac = static_cast<int>(s.size() - point - 1);
  // Position (power of ten) of the leading non-zero digit.
  const size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) return "        0.00";
  const int leading_power = static_cast<int>(digits.size() - 1 - lead) - frac;
  const int last = std::max(-2, leading_power - 8);
  // Keep digits down to 10^last; the next digit decides (half away from 0).
  const int keep = static_cast<int>(digits.size()) - frac - last;  // digits kept
  std::string kept = digits.substr(0, static_cast<size_t>(keep));
  const bool up = keep < static_cast<int>(digits.size()) && digits[static_cast<size_t>(keep)] >= '5';
  if (up) {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[static_cast<size_t>(i)];
    }
  }
  // Back to hundredths: append zeros for the positions from last down to -2.
  kept += std::string(static_cast<size_t>(last + 2), '0');
  const size_t nz = kept.find_first_not_of('0');
  kept = nz == std::string::npos ? "0" : kept.substr(nz);
  while (kept.size() < 3) kept.insert(kept.begin(), '0');
  std::string text = kept.substr(0, kept.size() - 2) + "." + kept.substr(kept.size() - 2);
  if (std::signbit(value) && nz != std::string::npos) text = "-" + text;
  if (text.size() > 12) return "************";
  return std::string(12 - text.size(), ' ') + text;
}

TEST(FormatFixedFieldTest, MatchesExactDecimalReference) {
  std::mt19937 rng(2024);
  auto check = [](float v) { ASSERT_EQ(ReferenceFormat(v), Format(v)) << std::bit_cast<uint32_t>(v); };
  // Every bit pattern class: random bits, and decimal-looking values near
  // the rounding points and the field's limits.
  for (int i = 0; i < 40000; ++i) check(std::bit_cast<float>(static_cast<uint32_t>(rng())));
  for (int i = 0; i < 40000; ++i) {
    const int cents = static_cast<int>(rng() % 2000000001) - 1000000000;
    const float v = static_cast<float>(cents) / 100.0f + 0.005f * static_cast<float>(rng() % 3);
    check(v);
    check(v * 1000.0f);
  }
  for (float v : {1e9f, -1e8f, 99999999.5f, 999999999.5f, 0.005f, 0.015f, 0.025f}) {
    check(v);
    check(std::nextafter(v, 0.0f));
    check(std::nextafter(v, 2e9f));
  }
}

}  // namespace
}  // namespace tabletools
