// Fixed-column fields of the output records.
#include "fixed_point.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace weather {

namespace {

constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000};
static_assert(std::size(kPowersOfTen) == kMaxFastDecimals + 1);

// Writes the decimal digits of `value` backwards, ending before `end`;
// returns the first digit.
char* DigitsBackwards(char* end, uint64_t value) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

// Puts the `length` characters from `first` right-justified into the field
// of `width`, blanks before them, or asterisks over the whole field when
// they do not fit.
void PlaceRight(char* field, int width, const char* first, int length) {
  if (length > width) {
    std::memset(field, '*', width);
    return;
  }
  std::memset(field, ' ', width - length);
  std::memcpy(field + width - length, first, length);
}

// |value| x 10^decimals rounded to a whole number, ties to even, from the
// exact binary value m x 2^e of the float (m < 2^24). False when |value| is
// 2^52 or more, beyond every field of the integer path, and for infinities
// and NaNs (their exponent field of 255 reads as 2^105).
//   ScaledMagnitude(0.125f, 2) -> 12  (12.5, a tie, goes to the even 12)
//   ScaledMagnitude(2.5f, 0)   -> 2
bool ScaledMagnitude(float value, int decimals, uint64_t* scaled) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  uint64_t mantissa = bits & 0x7FFFFF;
  int exponent = -149;  // subnormal: m x 2^-149
  if (biased != 0) {
    mantissa |= 0x800000;
    exponent = biased - 150;
  }
  // m x 10^d < 2^24 x 2^10 = 2^34.
  const uint64_t product = mantissa * kPowersOfTen[decimals];
  if (exponent >= 0) {
    if (exponent > 28) return false;  // 2^34 x 2^28 = 2^62
    *scaled = product << exponent;
    return true;
  }
  const int shift = -exponent;
  if (shift >= 40) {  // below half a unit: product < 2^34 <= 2^(shift - 1)
    *scaled = 0;
    return true;
  }
  uint64_t whole = product >> shift;
  const uint64_t rest = product & ((uint64_t{1} << shift) - 1);
  const uint64_t half = uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  *scaled = whole;
  return true;
}

}  // namespace

void WriteFixed(char* field, float value, int width, int decimals) {
  uint64_t scaled = 0;
  if (!ScaledMagnitude(value, decimals, &scaled)) {
    std::memset(field, '*', width);
    return;
  }
  // Built backwards: decimals, point, whole part (its 0 optional when the
  // field is short), sign.
  char buffer[32];
  char* const end = buffer + sizeof buffer;
  char* first = end;
  const uint64_t unit = kPowersOfTen[decimals];
  const uint64_t whole = scaled / unit;
  uint64_t fraction = scaled % unit;
  for (int i = 0; i < decimals; ++i) {
    *--first = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  *--first = '.';
  first = DigitsBackwards(first, whole);
  // A value that rounds to zero has no sign.
  const bool negative = std::signbit(value) && scaled != 0;
  int length = static_cast<int>(end - first) + (negative ? 1 : 0);
  if (length > width && whole == 0) {
    ++first;  // drop the 0 before the point
    --length;
  }
  if (negative && length <= width) *--first = '-';
  PlaceRight(field, width, first, length);
}

void AppendFixed(std::string& out, float value, int width, int decimals) {
  if (decimals < 0 || decimals > kMaxFastDecimals || width > kMaxFastWidth) {
    AppendFixedByPrintf(out, value, width, decimals);
    return;
  }
  char field[kMaxFastWidth];
  WriteFixed(field, value, width, decimals);
  out.append(field, width);
}

void AppendFixedByPrintf(std::string& out, float value, int width,
                         int decimals) {
  if (!std::isfinite(value)) {
    out.append(width, '*');
    return;
  }
  // glibc's %.*f on the widened float rounds the exact binary value with
  // ties to even, which is the rounding the fields need.
  char buffer[64];
  int length = std::snprintf(buffer, sizeof buffer, "%.*f", decimals,
                             static_cast<double>(value));
  if (length < 0 || length >= static_cast<int>(sizeof buffer)) {
    out.append(width, '*');
    return;
  }
  std::string_view text(buffer, length);
  if (text.front() == '-' &&
      text.find_first_not_of("-0.") == std::string_view::npos) {
    text.remove_prefix(1);  // a value rounding to zero has no sign
  }
  std::string digits(text);
  if (decimals == 0) digits += '.';
  if (static_cast<int>(digits.size()) > width) {
    // Drop the optional 0 before the point of a magnitude below 1.
    if (digits.compare(0, 2, "0.") == 0) {
      digits.erase(0, 1);
    } else if (digits.compare(0, 3, "-0.") == 0) {
      digits.erase(1, 1);
    }
  }
  if (static_cast<int>(digits.size()) > width) {
    out.append(width, '*');
    return;
  }
  out.append(width - digits.size(), ' ');
  out += digits;
}

std::string FormatFixed(float value, int width, int decimals) {
  std::string out;
  AppendFixed(out, value, width, decimals);
  return out;
}

void WriteInteger(char* field, int64_t value, int width) {
  char buffer[24];
  char* const end = buffer + sizeof buffer;
  // The magnitude as unsigned: well defined for the most negative value too.
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* first = DigitsBackwards(end, magnitude);
  if (value < 0) *--first = '-';
  PlaceRight(field, width, first, static_cast<int>(end - first));
}

void AppendInteger(std::string& out, int64_t value, int width) {
  const size_t at = out.size();
  out.resize(at + width);
  WriteInteger(out.data() + at, value, width);
}

std::string FormatInteger(int64_t value, int width) {
  std::string out;
  AppendInteger(out, value, width);
  return out;
}

void AppendText(std::string& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) >= width) {
    out.append(text.substr(0, width));
    return;
  }
  out.append(width - text.size(), ' ');
  out.append(text);
}

}  // namespace weather
