// Reading one numeric cell field of a table row.
#include "cell_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

namespace tabletools {
namespace {

// Powers of ten that a float holds exactly: 10^10 = 2^10 * 5^10 and
// 5^10 = 9765625 < 2^24.
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
constexpr int kMaxExactPower = 10;
constexpr uint64_t kMaxExactMantissa = uint64_t{1} << 24;

// Significant digits kept for the slow conversion. The exact decimal form of
// any float rounding boundary has fewer; a dropped tail only matters as a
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

}  // namespace

NumberRead ReadCellNumber(std::string_view field) {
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

  // Mantissa: digits with at most one point. Leading zeros are dropped from
  // the digit string; every digit after the point counts as a fraction digit.
  char digits[kMaxKeptDigits + 1];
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

  // value = digits * 10^scale
  const int64_t scale = exponent - (point ? fraction_digits : kImpliedDecimals) + dropped;
  float magnitude;
  if (kept == 0) {
    magnitude = 0.0f;
  } else if (kept <= 19 && mantissa <= kMaxExactMantissa && scale >= -kMaxExactPower &&
             scale <= kMaxExactPower) {
    // Both operands are exact floats, so one IEEE operation rounds once.
    const float m = static_cast<float>(mantissa);
    magnitude = scale >= 0 ? m * kExactPowersOfTen[scale] : m / kExactPowersOfTen[-scale];
  } else {
    char text[kMaxKeptDigits + 2 + 24];
    int n = 0;
    for (int i = 0; i < kept; ++i) text[n++] = digits[i];
    int64_t text_scale = scale;
    if (sticky) {
      text[n++] = '1';
      --text_scale;
    }
    text[n++] = 'e';
    const auto exp_end = std::to_chars(text + n, text + sizeof text, text_scale).ptr;
    const auto result = std::from_chars(text, exp_end, magnitude);
    if (result.ec == std::errc::result_out_of_range) {
      // The digit string times 10^scale lies in [10^(kept+scale-1), 10^(kept+scale)):
      // at or above 1 it can only be too large, below it only too small.
      if (kept + scale > 0) {
        NumberRead r;
        r.status = NumberStatus::kOutOfRange;
        return r;
      }
      magnitude = 0.0f;
    }
  }
  return Value(negative ? -magnitude : magnitude);
}

}  // namespace tabletools
