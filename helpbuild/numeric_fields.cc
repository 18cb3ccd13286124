// Numeric input fields and fixed-width number fields.
#include "numeric_fields.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace helpbuild {
namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsSign(char ch) { return ch == '+' || ch == '-'; }

// The field without its blanks.
std::string Squeezed(std::string_view field) {
  std::string out;
  for (char ch : field) {
    if (ch != ' ') out += ch;
  }
  return out;
}

}  // namespace

bool ReadRealField(std::string_view field, int decimals, float& value) {
  const std::string text = Squeezed(field);
  size_t i = 0;
  std::string number;  // the decimal text handed to strtof
  if (i < text.size() && IsSign(text[i])) number += text[i++];
  if (i == text.size()) {
    value = 0.0f;
    return true;
  }
  bool point = false;
  bool digit = false;
  for (; i < text.size(); ++i) {
    const char ch = text[i];
    if (IsDigit(ch)) {
      digit = true;
    } else if (ch == '.' && !point) {
      point = true;
    } else {
      return false;
    }
    number += ch;
  }
  if (!digit) return false;
  if (!point) number += "e-" + std::to_string(decimals);
  errno = 0;
  const float result = std::strtof(number.c_str(), nullptr);
  // Overflow is an error; an underflow keeps the (subnormal or zero) result.
  if (errno == ERANGE && std::isinf(result)) return false;
  value = result;
  return true;
}

std::string FormatInteger(int64_t value, int width) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) > width) return std::string(width, '*');
  return std::string(width - text.size(), ' ') + text;
}

std::string FormatFixed(float value, int width, int decimals) {
  char buffer[512];
  // glibc rounds the exact binary value, ties to even.
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals,
                static_cast<double>(value));
  std::string text = buffer;
  if (text[0] == '-' && text.find_first_of("123456789") == std::string::npos) {
    text.erase(0, 1);
  }
  if (static_cast<int>(text.size()) > width) {
    // Drop the 0 before the point when that makes it fit.
    const size_t zero = text[0] == '-' ? 1 : 0;
    if (text.compare(zero, 2, "0.") == 0 &&
        static_cast<int>(text.size()) - 1 <= width) {
      text.erase(zero, 1);
    } else {
      return std::string(width, '*');
    }
  }
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace helpbuild
