// Reading numeric cell fields.
#include "cell_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace tabletools {
namespace {

// Each case gives a field and the float it must read as, compared exactly, so a result off by one
// unit in the last place fails.
struct Case {
  const char* field;
  float want;
};

// Every field here must give kOk. Without a point, the last two digits are decimals: "       100"
// reads as 1.00, and "   -  1 50" reads as -1.50 once its blanks are gone.
TEST(ReadCellNumberTest, ReadsValues) {
  const Case kCases[] = {
      // Blanks, a lone sign, implied decimals.
      {"          ", 0.0f},
      {"", 0.0f},
      {"         -", 0.0f},
      {"+         ", 0.0f},
      {"     12345", 123.45f},
      {"1 2 3 4 5 ", 123.45f},
      {"         5", 0.05f},
      {"  50000000", 500000.0f},
      {"   -  1 50", -1.5f},
      {"      1.00", 1.0f},
      {"       100", 1.0f},
      {"         1", 0.01f},
      {"       .  ", 0.0f},
      {"      .5  ", 0.5f},
      {"        7.", 7.0f},
      // Exponents: letters in either case, or a bare sign after the digits.
      {"   1.5E+07", 15000000.0f},
      {"      15E3", 150.0f},
      {"      15E6", 150000.0f},
      {"    1.5d2 ", 150.0f},
      {"    1.5Q-1", 0.15f},
      {"    1.5e 2", 150.0f},
      {"   12345-2", 1.2345f},
      {"    1.5+03", 1500.0f},
      {"1E-50     ", 0.0f},
      {"3.4028234E38", 3.4028234e38f},
      {"3.40282356E38", 3.4028234e38f},  // just below halfway to 2^128
      // The cleaning tool's bound table: values as single-precision floats.
      {"-100000.00", -100000.0f},
      {"-100000.01", -100000.0078125f},
      {"1000000.00", 1000000.0f},
      {"1000000.01", 1000000.0f},
      {"1000000.10", 1000000.125f},
      // Field 1 is 11 columns wide.
      {"12345678901", 123456789.01f},
      // Read in one rounding from the decimal digits.
      {" 1234567.89", 1234567.875f},
      {"16777217.00", 16777216.0f},
      {"0.1000000015", 0.1f},
      {"  999999999.", 1e9f},
  };
  for (const Case& c : kCases) {
    const NumberRead r = ReadCellNumber(c.field);
    EXPECT_EQ(NumberStatus::kOk, r.status) << '"' << c.field << '"';
    EXPECT_EQ(c.want, r.value) << '"' << c.field << '"';
  }
}

// INF and NAN are accepted in any case, after blanks and a sign. Infinities are compared exactly;
// NaN is checked with isnan because it never compares equal.
TEST(ReadCellNumberTest, ReadsInfinityAndNotANumber) {
  const float inf = INFINITY;
  const Case kCases[] = {{"       INF", inf}, {"  -inf    ", -inf}, {"+ InF", inf}};
  for (const Case& c : kCases) {
    const NumberRead r = ReadCellNumber(c.field);
    EXPECT_EQ(NumberStatus::kOk, r.status) << '"' << c.field << '"';
    EXPECT_EQ(c.want, r.value) << '"' << c.field << '"';
  }
  for (const char* field : {"       NaN", "nan", "  -NAN  "}) {
    const NumberRead r = ReadCellNumber(field);
    EXPECT_EQ(NumberStatus::kOk, r.status) << '"' << field << '"';
    EXPECT_TRUE(std::isnan(r.value)) << '"' << field << '"';
    // The sign bit of the NaN must follow the field: "  -NAN  " gives a negative NaN, while "nan"
    // and "       NaN" give positive ones.
    EXPECT_EQ(std::strchr(field, '-') != nullptr, std::signbit(r.value)) << '"' << field << '"';
  }
}

// bad_offset is 0-based within the field. In "  Infinity" the "i" after "Inf" sits at offset 5,
// and in "5 n/a     " the "n" sits at offset 2.
TEST(ReadCellNumberTest, InvalidCharacterNamesItsOffset) {
  struct Bad {
    const char* field;
    int offset;
  };
  const Bad kCases[] = {
      {"     1.2.3", 8},  {"       1,5", 8},  {"    1\t5  ", 5},  {"      ***", 6},
      {"       abc", 7},  {"     ERROR", 5},  {"  Infinity", 5},  {"      INFX", 9},
      {"        IN", 8},  {"       NA ", 7},  {"      1.5E", 9},  {"       E5 ", 7},
      {"    -.E5  ", 6},  {"      12- ", 8},  {"     1E5.0", 8},  {"    1E5E1 ", 7},
      {"     1+2+3", 8},  {"5 n/a     ", 2},
  };
  for (const Bad& c : kCases) {
    const NumberRead r = ReadCellNumber(c.field);
    EXPECT_EQ(NumberStatus::kInvalidCharacter, r.status) << '"' << c.field << '"';
    EXPECT_EQ(c.offset, r.bad_offset) << '"' << c.field << '"';
  }
}

// These fields must give kOutOfRange, whether their exponent is huge or their mantissa rounds past
// the largest finite float.
TEST(ReadCellNumberTest, TooLargeForAFloatIsOutOfRange) {
  for (const char* field : {"   1.0E+39", "  -1.0E+39", "3.4028236E38", "1E99999999999", "99999999E33",
                            "3.40282357E38"}) {
    EXPECT_EQ(NumberStatus::kOutOfRange, ReadCellNumber(field).status) << '"' << field << '"';
  }
}

// The fast path (small mantissa, small exponent) and the general conversion
// must agree with one correctly rounded conversion of the same decimal.
TEST(ReadCellNumberTest, AgreesWithCorrectlyRoundedConversion) {
  // A fixed seed makes the 20000 cases the same on every run.
  std::mt19937 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 10);
    std::string mantissa;
    for (int d = 0; d < digits; ++d) mantissa += static_cast<char>('0' + rng() % 10);
    // The range is -1 to digits: -1 means no point, and 0 to digits puts the point before that
    // many digits.
    const int point = static_cast<int>(rng() % (digits + 2)) - 1;  // -1: no point
    std::string field = mantissa;
    if (point >= 0) {
      field = mantissa.substr(0, static_cast<size_t>(point)) + '.' +
              mantissa.substr(static_cast<size_t>(point));
    }
    const int exponent = static_cast<int>(rng() % 41) - 20;
    const bool with_exponent = rng() % 2 == 0;
    if (with_exponent) {
      field += 'E';
      field += std::to_string(exponent);
    }
    // The same number in plain scientific notation for strtof.
    const int fraction = point >= 0 ? digits - point : 2;
    const std::string plain =
        mantissa + "e" + std::to_string((with_exponent ? exponent : 0) - fraction);
    // strtof gives the correctly rounded float of the same decimal, and that is the reference.
    const float want = std::strtof(plain.c_str(), nullptr);
    const NumberRead r = ReadCellNumber(field);
    // ASSERT ends the test at the first status that is not kOk, because the value is meaningless
    // then.
    ASSERT_EQ(NumberStatus::kOk, r.status) << field;
    EXPECT_EQ(want, r.value) << field << " vs " << plain;
  }
}

TEST(CheckCellNumberTest, SameStatusAsReadCellNumber) {
  std::mt19937 rng(99);
  // Blanks and digits appear several times so that many fields stay close to a number. The points,
  // signs, exponent letters, N, x and tab reach the exponent and error paths.
  const char kAlphabet[] = "     0123456789012345678901234567890123456789..--+EdNx\t";
  for (int i = 0; i < 100000; ++i) {
    std::string field(10, ' ');
    // A random starting column leaves from 0 to 9 leading blanks.
    for (size_t j = rng() % 10; j < field.size(); ++j) {
      // sizeof kAlphabet - 1 leaves out the terminating null.
      field[j] = kAlphabet[rng() % (sizeof kAlphabet - 1)];
    }
    ASSERT_EQ(ReadCellNumber(field).status, CheckCellNumber(field)) << '"' << field << '"';
  }
  // Two fixed fields check kOutOfRange and a signed kOk directly, apart from the random cases.
  EXPECT_EQ(NumberStatus::kOutOfRange, CheckCellNumber("   1.0E+39"));
  EXPECT_EQ(NumberStatus::kOk, CheckCellNumber("  -1234.56"));
}

}  // namespace
}  // namespace tabletools
