// Text field helpers.
#include "text_fields.h"

#include <algorithm>
#include <limits>

namespace helpbuild {
namespace {

// The text's first 80 characters, blank-padded to 80.
std::string Padded80(std::string_view text) {
  std::string out(text.substr(0, kWorkStringLength));
  out.resize(kWorkStringLength, ' ');
  return out;
}

bool IsQuote(char ch) { return ch == '"' || ch == '\''; }

// Value of a digit character, or -1. Only "0" to "9" are digits.
int DigitValue(char ch) { return ch >= '0' && ch <= '9' ? ch - '0' : -1; }

// The nearest single-precision values to 0.1 .. 0.000001; weight k belongs
// to the k-th position after a decimal point.
constexpr float kFractionWeights[6] = {0.1f, 0.01f, 0.001f,
                                       0.0001f, 0.00001f, 0.000001f};

}  // namespace

FieldArray::FieldArray() { fields_.fill(std::string(kFieldLength, ' ')); }

void FieldArray::GETCM(std::string_view work_text) {
  const std::string work = Padded80(work_text);
  // Column c of the work string, 1-based; column 0 reads as a blank.
  auto column = [&work](int c) { return c >= 1 ? work[c - 1] : ' '; };
  // Columns from..to as an 80-character field (blank when the range is empty).
  auto columns = [&column](int from, int to) {
    std::string text;
    for (int c = from; c <= to; ++c) text += column(c);
    text.resize(kFieldLength, ' ');
    return text;
  };

  fields_.fill(std::string(kFieldLength, ' '));
  int next_field = 1;
  int open_length = 0;
  bool quoting = false;
  for (int i = 1; i <= kWorkStringLength; ++i) {
    const char ch = column(i);
    if (open_length == 0 && ch == ' ') continue;
    bool take = true;
    if (quoting) {
      if (IsQuote(ch)) quoting = false;
    } else if (IsQuote(ch)) {
      quoting = true;
    } else if (ch == '=' || ch == ' ') {
      take = false;
    }
    if (take) {
      if (++open_length == 1) field_start_ = i;
      continue;
    }
    // Close a field at column i. An "=" with no field open closes one again
    // with the start of the field before it.
    std::string field = columns(field_start_, i - 1);
    if (IsQuote(field[0])) field = columns(field_start_ + 1, i - 2);
    // The array has room for ten fields; further fields are dropped.
    if (next_field <= kFieldCount) fields_[next_field - 1] = field;
    ++next_field;
    open_length = 0;
  }
  // A field still open after column 80 is not stored.
}

void CHREAL(std::string_view text, float& value) {
  const std::string chars = Padded80(text);
  float whole = 0.0f;
  float fraction_sum = 0.0f;
  bool negative = false;
  int fraction_position = -1;  // -1: no "." seen yet
  for (char ch : chars) {
    if (ch == ' ') continue;
    if (ch == '-') {
      negative = true;
    } else if (ch == '.') {
      fraction_position = 0;
    } else if (fraction_position >= 0) {
      ++fraction_position;
      const int d = DigitValue(ch);
      // Positions past the sixth have no weight and add nothing.
      if (d >= 0 && fraction_position <= 6) {
        // d x weight + sum in double, rounded once to single.
        fraction_sum = static_cast<float>(
            d * static_cast<double>(kFractionWeights[fraction_position - 1]) +
            fraction_sum);
      }
    } else {
      const int d = DigitValue(ch);
      // The integer part is built in single precision: each step rounds.
      if (d >= 0) whole = static_cast<float>(whole * 10.0 + d);
    }
  }
  const float result =
      static_cast<float>(static_cast<double>(fraction_sum) + whole);
  value = negative ? -result : result;
}

int32_t NUM(std::string_view text) {
  const std::string chars = Padded80(text);
  // Unsigned arithmetic: digits beyond the 32-bit range wrap around instead
  // of overflowing.
  uint32_t n = 0;
  for (char ch : chars) {
    const int d = DigitValue(ch);
    if (d >= 0) n = n * 10u + static_cast<uint32_t>(d);
  }
  return static_cast<int32_t>(n);
}

void CAPS(std::string& text) {
  const size_t n = std::min<size_t>(text.size(), kWorkStringLength);
  for (size_t i = 0; i < n; ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = text[i] - 'A' + 'a';
  }
}

int32_t LENTRIM(std::string_view text) {
  const int n = TrimmedLength(text);
  return n == 0 ? 1 : n;
}

int TrimmedLength(std::string_view text) {
  size_t n = text.find_last_not_of(' ');
  return n == std::string_view::npos ? 0 : static_cast<int>(n + 1);
}

bool ReadIntegerField(std::string_view field, int32_t& value) {
  int64_t n = 0;
  bool negative = false;
  bool seen_sign = false;
  bool seen_digit = false;
  for (char ch : field) {
    if (ch == ' ') continue;
    if ((ch == '-' || ch == '+') && !seen_sign && !seen_digit) {
      seen_sign = true;
      negative = ch == '-';
    } else if (DigitValue(ch) >= 0) {
      seen_digit = true;
      n = n * 10 + DigitValue(ch);
      if (n > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) {
        return false;
      }
    } else {
      return false;
    }
  }
  if (negative) n = -n;
  if (n > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(n);
  return true;
}

}  // namespace helpbuild
