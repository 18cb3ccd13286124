// Fixed-point rendering of a float in a field of fixed width.
#include "fixed_field.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tabletools {
namespace {

constexpr uint64_t kPow10[] = {1ull,
                               10ull,
                               100ull,
                               1000ull,
                               10000ull,
                               100000ull,
                               1000000ull,
                               10000000ull,
                               100000000ull,
                               1000000000ull,
                               10000000000ull,
                               100000000000ull,
                               1000000000000ull,
                               10000000000000ull,
                               100000000000000ull,
                               1000000000000000ull,
                               10000000000000000ull,
                               100000000000000000ull,
                               1000000000000000000ull};

void Asterisks(int width, char* out) { std::memset(out, '*', static_cast<size_t>(width)); }

void Word(const char* word, bool negative, int width, char* out) {
  char text[8];
  int n = 0;
  if (negative) text[n++] = '-';
  for (const char* w = word; *w != '\0'; ++w) text[n++] = *w;
  if (n > width) return Asterisks(width, out);
  std::memset(out, ' ', static_cast<size_t>(width));
  std::memcpy(out, text, static_cast<size_t>(n));
}

}  // namespace

void FormatFixedField(float value, int width, int decimals, char* out) {
  const bool negative = std::signbit(value);
  if (std::isnan(value)) return Word("NaN", negative, width, out);
  if (std::isinf(value)) return Word("Inf", negative, width, out);

  // |value| = m * 2^e exactly, m < 2^24.
  const uint32_t bits = std::bit_cast<uint32_t>(value) & 0x7fffffffu;
  const uint32_t biased = bits >> 23;
  uint64_t m = bits & 0x7fffffu;
  int e;
  if (biased == 0) {
    e = -149;
  } else {
    m |= 0x800000u;
    e = static_cast<int>(biased) - 150;
  }
  const double magnitude = static_cast<double>(std::fabs(value));  // exact
  if (magnitude >= static_cast<double>(kPow10[width])) return Asterisks(width, out);

  // The maximum file's usual case, written straight into the field: 2
  // decimals, a magnitude below 10^7, so that every digit printed is one of
  // the 9 significant ones, and a field that holds any such value (floats
  // below 10^7 are at most 9999999, "-9999999.00" takes 11 columns).
  if (decimals == 2 && width >= 11 && magnitude < 1e7) {
    // q = |value| * 100 rounded half away from zero; m * 100 < 2^31.
    const uint64_t n = m * 100;
    const uint64_t q = e >= 0 ? n << e : -e > 62 ? 0 : (n + (uint64_t{1} << (-e - 1))) >> -e;
    char* p = out + width;
    uint64_t rest = q;
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
    *--p = static_cast<char>('0' + rest % 10);
    rest /= 10;
    *--p = '.';
    do {
      *--p = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
    if (negative && q != 0) *--p = '-';
    std::memset(out, ' ', static_cast<size_t>(p - out));
    return;
  }

  // The last digit printed sits at 10^last: the decimals' end, or the 9th
  // significant digit when that is higher. The leading digit's position is
  // found by exact comparison with powers of ten.
  int last = -decimals;
  for (int p = kSignificantDigits - decimals; p <= width; ++p) {
    if (magnitude >= static_cast<double>(kPow10[p])) last = p - (kSignificantDigits - 1);
  }

  // q = |value| / 10^last rounded half away from zero, in exact integers.
  uint64_t q;
  if (last <= 0) {
    const uint64_t n = m * kPow10[-last];  // < 2^24 * 10^4 < 2^38
    if (e >= 0) {
      q = n << e;  // |value| < 10^14, so q < 10^18
    } else if (-e > 62) {
      q = 0;  // n / 2^62 < 2^-24
    } else {
      const int s = -e;
      q = (n + (uint64_t{1} << (s - 1))) >> s;
    }
  } else {
    // Here |value| >= 10^9 > 2^24, so it is an integer (e > 0).
    const uint64_t x = m << e;
    const uint64_t unit = kPow10[last];
    q = (x + unit / 2) / unit;
  }

  // The printed digits as a count of 10^-decimals.
  const uint64_t scaled = q * kPow10[last + decimals];
  const uint64_t int_part = scaled / kPow10[decimals];
  const uint64_t frac_part = scaled % kPow10[decimals];

  char text[32];
  int n = 0;
  if (negative && scaled != 0) text[n++] = '-';
  char digits[24];
  int nd = 0;
  for (uint64_t v = int_part; v != 0; v /= 10) digits[nd++] = static_cast<char>('0' + v % 10);
  const bool below_one = nd == 0;
  // The 0 before the point only stands when the field has room for it.
  if (below_one && n + 1 + 1 + decimals <= width) digits[nd++] = '0';
  while (nd > 0) text[n++] = digits[--nd];
  text[n++] = '.';
  uint64_t f = frac_part;
  for (int i = decimals - 1; i >= 0; --i) {
    text[n + i] = static_cast<char>('0' + f % 10);
    f /= 10;
  }
  n += decimals;
  if (n > width) return Asterisks(width, out);
  std::memset(out, ' ', static_cast<size_t>(width - n));
  std::memcpy(out + (width - n), text, static_cast<size_t>(n));
}

}  // namespace tabletools
