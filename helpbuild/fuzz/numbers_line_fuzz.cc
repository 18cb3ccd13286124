// Fuzz harness of the numbers line of a variable entry, the time-date line,
// the real input field and the fixed-width number fields.
//
// Properties: a real field reads exactly when it is plain (digits with an
// optional sign before them and at most one decimal point, blanks anywhere)
// and within the float range, or holds nothing but blanks and a sign; a plain field reads as the nearest
// float to its decimal value, the implied decimals applied; the numbers line reads
// exactly when each of its ten fields does; a fixed-width field has its
// width and reads back within half a unit of its last decimal.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "numeric_fields.h"
#include "text_fields.h"
#include "variable_entry.h"

namespace {

std::string Squeezed(std::string_view field) {
  std::string out;
  for (char ch : field) {
    if (ch != ' ') out += ch;
  }
  return out;
}

// The decimal text a plain field stands for ("-12345" with 3 decimals ->
// "-12.345"), or "" when the field is not plain.
std::string PlainDecimal(std::string_view field, int decimals) {
  std::string text = Squeezed(field);
  std::string sign;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    sign = text.substr(0, 1);
    text.erase(0, 1);
  }
  const size_t point = text.find('.');
  std::string digits = text;
  if (point != std::string::npos) digits.erase(point, 1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
    return "";
  }
  if (point != std::string::npos) return sign + text;
  digits.insert(0, decimals, '0');
  digits.insert(digits.size() - decimals, ".");
  return sign + digits;
}

void CheckRealField(std::string_view field, int decimals) {
  float value = 7.0f;
  const bool ok = helpbuild::ReadRealField(field, decimals, value);
  const std::string plain = PlainDecimal(field, decimals);
  const std::string squeezed = Squeezed(field);
  const bool no_digits = squeezed.empty() || squeezed == "+" || squeezed == "-";
  const bool in_range =
      !plain.empty() && std::isfinite(std::strtof(plain.c_str(), nullptr));
  FUZZ_CHECK(ok == (in_range || no_digits));
  if (!ok) {
    FUZZ_CHECK(value == 7.0f);
    return;
  }
  FUZZ_CHECK(std::isfinite(value));
  if (!plain.empty()) {
    FUZZ_CHECK(value == std::strtof(plain.c_str(), nullptr));
  }
}

void CheckNumbersLine(std::string_view line) {
  const std::string line80 = helpbuild::Line80(line);
  helpbuild::NumbersLine numbers;
  const bool ok = helpbuild::ReadNumbersLine(line, numbers);
  bool each = true;
  float real = 0.0f;
  each = helpbuild::ReadRealField(line80.substr(0, 8), 3, real) && each;
  each = helpbuild::ReadRealField(line80.substr(8, 8), 3, real) && each;
  for (int k = 0; k < 8; ++k) {
    int32_t value = 0;
    each = helpbuild::ReadIntegerField(line80.substr(16 + 4 * k, 4), value) && each;
  }
  FUZZ_CHECK(ok == each);

  int32_t first = -1;
  int32_t second = -1;
  const bool time_ok = helpbuild::ReadTimeDate(line, first, second);
  int32_t a = 0;
  int32_t b = 0;
  FUZZ_CHECK(time_ok == (helpbuild::ReadIntegerField(line80.substr(9, 4), a) &&
                         helpbuild::ReadIntegerField(line80.substr(13, 4), b)));
  if (time_ok) FUZZ_CHECK(first == a && second == b);
}

void CheckFixed(float value, int width, int decimals) {
  const std::string text = helpbuild::FormatFixed(value, width, decimals);
  FUZZ_CHECK(static_cast<int>(text.size()) == width);
  if (!std::isfinite(value) || text == std::string(width, '*')) return;
  const double back = std::strtod(text.c_str(), nullptr);
  // Half a unit of the last decimal, and the error of reading the text back.
  const double tolerance =
      0.5 * std::pow(10.0, -decimals) + std::fabs(static_cast<double>(value)) * 1e-12;
  FUZZ_CHECK(std::fabs(back - value) <= tolerance);
}

void CheckInteger(int64_t value, int width) {
  const std::string text = helpbuild::FormatInteger(value, width);
  FUZZ_CHECK(static_cast<int>(text.size()) == width);
  if (text != std::string(width, '*')) {
    FUZZ_CHECK(std::strtoll(text.c_str(), nullptr, 10) == value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckNumbersLine(text);
  for (int decimals = 0; decimals <= 6; decimals += 3) {
    CheckRealField(text.substr(0, 8), decimals);
    CheckRealField(text, decimals);
  }
  if (size >= 6) {
    float value;
    std::memcpy(&value, data, sizeof value);
    const int width = 1 + data[4] % 20;
    const int decimals = data[5] % 8;
    CheckFixed(value, width, decimals);
    int64_t integer = 0;
    std::memcpy(&integer, data, std::min<size_t>(size, sizeof integer));
    CheckInteger(integer, width);
  }
  return 0;
}
