// Fixed-column fields of the output records.
#include "fixed_point.h"

#include <cmath>
#include <cstdio>

namespace weather {

void AppendFixed(std::string& out, float value, int width, int decimals) {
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

void AppendInteger(std::string& out, int64_t value, int width) {
  const std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) > width) {
    out.append(width, '*');
    return;
  }
  out.append(width - digits.size(), ' ');
  out += digits;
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
