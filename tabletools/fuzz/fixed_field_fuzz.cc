// Fuzz target: the fixed-point rendering of the maximum file.
//
// Input: 4 bytes of a float, optionally a width byte and a decimals byte
// (the maximum file's 12 and 2 otherwise). The rendering must fill exactly
// the field, match a rendering made from glibc's exact decimal expansion of
// the float (rounded once, half away from zero, at the last digit printed),
// and read back as a number within half a unit of that digit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cell_number.h"
#include "fixed_field.h"

namespace {

using tabletools::FormatFixedField;
using tabletools::kSignificantDigits;
using tabletools::NumberStatus;
using tabletools::ReadCellNumber;

constexpr int kMaxWidth = 14;
constexpr int kMaxDecimals = 4;
constexpr char kCanary = '#';

void Require(bool ok, const char* what, float value, int width, int decimals,
             const std::string& got, const std::string& want = "") {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\nvalue %a (%.9g), width %d, decimals %d\n", what,
               static_cast<double>(value), static_cast<double>(value), width, decimals);
  std::fprintf(stderr, "got  \"%s\"\nwant \"%s\"\n", got.c_str(), want.c_str());
  std::abort();
}

std::string Fit(const std::string& text, int width, bool left) {
  if (static_cast<int>(text.size()) > width) return std::string(static_cast<size_t>(width), '*');
  const std::string pad(static_cast<size_t>(width) - text.size(), ' ');
  return left ? text + pad : pad + text;
}

// The field by the rules, from the exact decimal digits of the float.
std::string Reference(float value, int width, int decimals) {
  const bool negative = std::signbit(value);
  if (std::isnan(value)) return Fit(negative ? "-NaN" : "NaN", width, true);
  if (std::isinf(value)) return Fit(negative ? "-Inf" : "Inf", width, true);

  // %.160f is exact for any float (at most 149 binary fraction digits).
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.160f", std::fabs(static_cast<double>(value)));
  const std::string exact = buffer;
  const size_t point = exact.find('.');
  std::string int_digits = exact.substr(0, point);
  if (int_digits == "0") int_digits.clear();
  const int int_count = static_cast<int>(int_digits.size());
  // digits[j] is the digit of 10^(int_count - 1 - j).
  const std::string digits = int_digits + exact.substr(point + 1);

  // The last digit printed: the last decimal, or the 9th significant digit
  // when that stands higher.
  int last = -decimals;
  if (int_count - kSignificantDigits > last) last = int_count - kSignificantDigits;
  const int keep = int_count - last;  // digits at 10^last and above
  std::string kept = digits.substr(0, static_cast<size_t>(keep));
  if (digits[static_cast<size_t>(keep)] >= '5') {  // half away from zero
    int i = keep - 1;
    while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
    if (i >= 0) ++kept[static_cast<size_t>(i)];
    else kept.insert(kept.begin(), '1');
  }
  kept.append(static_cast<size_t>(last + decimals), '0');  // positions below the 9th digit
  // kept now counts units of 10^-decimals.
  if (static_cast<int>(kept.size()) <= decimals) {
    kept.insert(0, static_cast<size_t>(decimals + 1) - kept.size(), '0');
  }
  std::string whole = kept.substr(0, kept.size() - static_cast<size_t>(decimals));
  const std::string fraction = kept.substr(kept.size() - static_cast<size_t>(decimals));
  const size_t nonzero = whole.find_first_not_of('0');
  whole = nonzero == std::string::npos ? "" : whole.substr(nonzero);
  const bool zero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;

  std::string text = negative && !zero ? "-" : "";
  if (whole.empty()) {
    // The 0 before the point stands only when the field has room for it.
    if (static_cast<int>(text.size()) + 2 + decimals <= width) text += '0';
  } else {
    text += whole;
  }
  text += "." + fraction;
  return Fit(text, width, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  float value;
  std::memcpy(&value, data, 4);
  int width = 12;
  int decimals = 2;
  if (size >= 6) {
    width = 1 + data[4] % kMaxWidth;
    decimals = 1 + data[5] % kMaxDecimals;
  }

  char out[kMaxWidth + 8];
  std::memset(out, kCanary, sizeof out);
  FormatFixedField(value, width, decimals, out);
  const std::string got(out, static_cast<size_t>(width));
  for (size_t i = static_cast<size_t>(width); i < sizeof out; ++i) {
    Require(out[i] == kCanary, "wrote beyond the field", value, width, decimals, got);
  }
  const std::string want = Reference(value, width, decimals);
  Require(got == want, "rendering differs from the exact reference", value, width, decimals, got,
          want);

  // Read back: asterisks do not read; anything else reads close to the value.
  const auto read = ReadCellNumber(got);
  if (got.find('*') != std::string::npos) {
    Require(read.status == NumberStatus::kInvalidCharacter, "asterisks read as a number", value,
            width, decimals, got);
    return 0;
  }
  Require(read.status == NumberStatus::kOk, "rendering does not read back", value, width,
          decimals, got);
  if (std::isnan(value)) {
    Require(std::isnan(read.value), "NaN does not read back as NaN", value, width, decimals, got);
  } else if (std::isinf(value)) {
    Require(read.value == value, "Inf does not read back", value, width, decimals, got);
  } else {
    // Within half a unit of the last digit printed, plus the float rounding
    // of what was read.
    const double v = static_cast<double>(value);
    const double magnitude = std::fabs(v);
    int last = -decimals;
    for (int p = 0; p <= kMaxWidth; ++p) {
      if (magnitude >= std::pow(10.0, p)) last = std::max(last, p + 1 - kSignificantDigits);
    }
    const double tolerance = 0.5 * std::pow(10.0, last) +
                             std::fabs(static_cast<double>(std::nextafter(read.value, INFINITY) -
                                                           read.value));
    Require(std::fabs(static_cast<double>(read.value) - v) <= tolerance * (1 + 1e-12),
            "read back too far from the value", value, width, decimals, got);
  }
  return 0;
}
