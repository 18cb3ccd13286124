// Reading one numeric cell field of a table row.
#include "cell_number.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace tabletools {
namespace {

// Powers of ten that a double holds exactly (5^22 < 2^53).
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
constexpr uint64_t kMaxExactMantissa = uint64_t{1} << 53;
// 2^128 - 2^103: halfway between the largest float and 2^128.
constexpr double kFloatOverflowThreshold = 0x1.ffffffp127;

// Significant digits kept for the general conversion. The exact decimal form
// of any float rounding boundary has fewer; a dropped tail only matters as a
// sticky "something non-zero follows", kept as one extra digit 1.
constexpr int kMaxKeptDigits = 128;
// Exponents are clamped here; anything beyond is far outside float range.
constexpr int kExponentClamp = 100000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

NumberRead Invalid(const char* begin, const char* at) {
  NumberRead r;
  r.status = NumberStatus::kInvalidCharacter;
  r.bad_offset = static_cast<int>(at - begin);
  return r;
}

NumberRead Value(float v) {
  NumberRead r;
  r.value = v;
  return r;
}

NumberRead OutOfRange() {
  NumberRead r;
  r.status = NumberStatus::kOutOfRange;
  return r;
}

// mantissa * 10^scale as a float in one rounding, when it can be had cheaply:
// the mantissa and the power of ten are exact doubles, so one multiplication
// or division rounds once to double. Rounding that double to float again can
// only go wrong when it lies exactly halfway between two floats (the 29 bits
// below float precision are 1000...0); then the caller converts the slow way.
bool FastMagnitude(uint64_t mantissa, int64_t scale, float* out) {
  if (mantissa > kMaxExactMantissa || scale < -kMaxExactPower || scale > kMaxExactPower) {
    return false;
  }
  const double m = static_cast<double>(mantissa);
  const double q = scale >= 0 ? m * kExactPowersOfTen[scale] : m / kExactPowersOfTen[-scale];
  if (q < static_cast<double>(std::numeric_limits<float>::min())) return false;  // subnormal
  if ((std::bit_cast<uint64_t>(q) & 0x1fffffffu) == 0x10000000u) return false;
  if (q > static_cast<double>(std::numeric_limits<float>::max())) {
    // Halfway between the largest float and 2^128 is itself a halfway case
    // (sent the slow way above); below it the largest float, above it too
    // large: the caller reports infinity as out of range.
    *out = q < kFloatOverflowThreshold ? std::numeric_limits<float>::max()
                                       : std::numeric_limits<float>::infinity();
    return true;
  }
  *out = static_cast<float>(q);
  return true;
}

// digits[0..kept) * 10^scale as a float, correctly rounded; false when the
// value is too large for a float (a value too small becomes 0).
bool SlowMagnitude(const char* digits, int kept, bool sticky, int64_t scale, float* out) {
  char text[kMaxKeptDigits + 2 + 24];
  int n = 0;
  for (int i = 0; i < kept; ++i) text[n++] = digits[i];
  int64_t text_scale = scale;
  if (sticky) {
    text[n++] = '1';
    --text_scale;
  }
  text[n++] = 'e';
  const char* end = std::to_chars(text + n, text + sizeof text, text_scale).ptr;
  if (std::from_chars(text, end, *out).ec == std::errc::result_out_of_range) {
    // The value lies in [10^(kept+scale-1), 10^(kept+scale)): at or above 1 it
    // can only be too large, below 1 only too small.
    if (kept + scale > 0) return false;
    *out = 0.0f;
  }
  return true;
}

NumberRead Signed(bool negative, float magnitude) {
  if (std::isinf(magnitude)) return OutOfRange();
  return Value(negative ? -magnitude : magnitude);
}

// Reads a field; without kConvert a plain field (digits with at most one
// point, at most 19 digits, so always in range) is only checked, and its
// value is left 0.
template <bool kConvert>
NumberRead ParseCellNumber(std::string_view field) {
  const char* const begin = field.data();
  const char* const end = begin + field.size();
  const char* p = begin;
  auto skip_blanks = [&] {
    while (p < end && *p == ' ') ++p;
  };

  skip_blanks();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
    skip_blanks();
  }
  if (p == end) return Value(0.0f);  // blank, or a sign alone

  // The usual shape first: digits with at most one point, then blanks only.
  {
    const char* q = p;
    uint64_t mantissa = 0;
    int digit_count = 0;
    int fraction_digits = -1;  // -1: no point
    for (; q < end; ++q) {
      const unsigned d = static_cast<unsigned>(*q - '0');
      if (d < 10) {
        mantissa = mantissa * 10 + d;
        ++digit_count;
        if (fraction_digits >= 0) ++fraction_digits;
      } else if (*q == '.' && fraction_digits < 0) {
        fraction_digits = 0;
      } else {
        break;
      }
    }
    const char* tail = q;
    while (tail < end && *tail == ' ') ++tail;
    if (tail == end && digit_count <= 19) {
      if (!kConvert) return Value(0.0f);
      if (mantissa == 0) return Value(negative && digit_count != 0 ? -0.0f : 0.0f);
      const int64_t scale = -(fraction_digits >= 0 ? fraction_digits : kImpliedDecimals);
      float magnitude;
      if (FastMagnitude(mantissa, scale, &magnitude)) return Signed(negative, magnitude);
    }
  }

  // INF and NAN, letters in either case.
  const char first = Lower(*p);
  if (first == 'i' || first == 'n') {
    const char* word = first == 'i' ? "inf" : "nan";
    const char* word_start = p;
    for (int i = 0; i < 3; ++i) {
      skip_blanks();
      if (p == end) return Invalid(begin, word_start);
      if (Lower(*p) != word[i]) return Invalid(begin, p);
      ++p;
    }
    skip_blanks();
    if (p != end) return Invalid(begin, p);
    if (first == 'i') {
      const float inf = std::numeric_limits<float>::infinity();
      return Value(negative ? -inf : inf);
    }
    return Value(std::copysign(std::numeric_limits<float>::quiet_NaN(),
                               negative ? -1.0f : 1.0f));
  }

  // Mantissa: digits with at most one point, blanks anywhere. Leading zeros
  // are dropped from the digit string; every digit after the point counts as
  // a fraction digit.
  char digits[kMaxKeptDigits];
  int kept = 0;
  int dropped = 0;      // significant digits beyond kMaxKeptDigits
  bool sticky = false;  // a dropped digit was non-zero
  int fraction_digits = 0;
  bool any_digit = false;
  bool point = false;
  uint64_t mantissa = 0;  // the kept digits while there are at most 19
  for (; p < end; ++p) {
    const char c = *p;
    if (IsDigit(c)) {
      any_digit = true;
      if (point) ++fraction_digits;
      if (kept == 0 && c == '0') continue;
      if (kept < kMaxKeptDigits) {
        digits[kept++] = c;
        if (kept <= 19) mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      } else {
        ++dropped;
        if (c != '0') sticky = true;
      }
    } else if (c == '.') {
      if (point) return Invalid(begin, p);
      point = true;
    } else if (c != ' ') {
      break;
    }
  }

  // Exponent: a letter E, D or Q, or directly a sign, then a signed integer.
  int64_t exponent = 0;
  if (p < end) {
    const char c = Lower(*p);
    const bool letter = c == 'e' || c == 'd' || c == 'q';
    if (!letter && c != '+' && c != '-') return Invalid(begin, p);
    if (!any_digit) return Invalid(begin, p);
    const char* marker = p;
    bool exponent_negative = false;
    if (letter) {
      ++p;
      skip_blanks();
    }
    if (p < end && (*p == '+' || *p == '-')) {
      exponent_negative = *p == '-';
      ++p;
    }
    bool exponent_digit = false;
    for (; p < end; ++p) {
      if (IsDigit(*p)) {
        exponent_digit = true;
        if (exponent < kExponentClamp) exponent = exponent * 10 + (*p - '0');
      } else if (*p != ' ') {
        return Invalid(begin, p);
      }
    }
    if (!exponent_digit) return Invalid(begin, marker);
    if (exponent_negative) exponent = -exponent;
  }

  if (kept == 0) return Value(negative && any_digit ? -0.0f : 0.0f);
  // value = digits * 10^scale
  const int64_t scale = exponent - (point ? fraction_digits : kImpliedDecimals) + dropped;
  float magnitude;
  if (kept <= 19 && FastMagnitude(mantissa, scale, &magnitude)) return Signed(negative, magnitude);
  if (!SlowMagnitude(digits, kept, sticky, scale, &magnitude)) return OutOfRange();
  return Signed(negative, magnitude);
}

}  // namespace

NumberRead ReadCellNumber(std::string_view field) { return ParseCellNumber<true>(field); }

float ReadPlainCellNumber(std::string_view field, uint32_t digit_bits, uint32_t point_bits) {
  uint64_t mantissa = 0;
  for (uint32_t b = digit_bits; b != 0; b &= b - 1) {
    mantissa = mantissa * 10 + static_cast<uint64_t>(field[std::countr_zero(b)] - '0');
  }
  if (mantissa == 0) return 0.0f;
  // Digits after the point are decimals; without a point the last two are.
  const int fraction_digits =
      point_bits != 0 ? std::popcount(digit_bits & ~((point_bits << 1) - 1)) : kImpliedDecimals;
  float magnitude;
  if (FastMagnitude(mantissa, -fraction_digits, &magnitude)) return magnitude;
  return ReadCellNumber(field).value;  // a rounding that needs the exact way
}

NumberStatus CheckCellNumber(std::string_view field) {
  return ParseCellNumber<false>(field).status;
}

}  // namespace tabletools
