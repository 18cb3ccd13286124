// Free-format reading of the station input files.
#include "free_format_reader.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace weather {
namespace {

// A line holding only this byte ends the input, as if the file ended there.
constexpr char kEndOfFileByte = 0x1A;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool EndsToken(char c) { return IsBlank(c) || c == ',' || c == '/'; }

}  // namespace

// Accepts an optional single sign and then decimal digits filling the whole token; a value outside
// int32_t is refused, since from_chars then reports an error.
bool ParseIntegerToken(std::string_view token, int32_t* value) {
  // One optional sign: from_chars takes a "-" itself, so "+-5" must be
  // refused here.
  if (!token.empty() && token.front() == '+') {
    token.remove_prefix(1);
    if (!token.empty() && token.front() == '-') return false;
  }
  // After one "+" is removed, an empty token ("+") or a second "+" ("++5") is refused.
  if (token.empty() || token.front() == '+') return false;
  int32_t parsed = 0;
  const auto result =
      std::from_chars(token.data(), token.data() + token.size(), parsed);
  if (result.ec != std::errc() || result.ptr != token.data() + token.size()) {
    return false;
  }
  *value = parsed;
  return true;
}

// Accepts a D or d exponent as well as E or e, rewriting it as "e" for strtof. For example,
// "1.5D2" becomes "1.5e2", which gives 150.
bool ParseFloatToken(std::string_view token, float* value) {
  // Check the whole token against [sign] mantissa [exponent] first: strtof
  // alone would also take hexadecimal numbers, "inf" and "nan".
  std::string text;
  size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    text += token[i++];
  }
  int mantissa_digits = 0;
  while (i < token.size() && IsDigit(token[i])) {
    text += token[i++];
    ++mantissa_digits;
  }
  if (i < token.size() && token[i] == '.') {
    text += token[i++];
    while (i < token.size() && IsDigit(token[i])) {
      text += token[i++];
      ++mantissa_digits;
    }
  }
  // Needs at least one digit on either side of the point, so "5." and ".5" pass, while "." and "-"
  // alone are refused.
  if (mantissa_digits == 0) return false;
  if (i < token.size()) {
    const char letter = token[i];
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') {
      return false;
    }
    text += 'e';
    ++i;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
      text += token[i++];
    }
    int exponent_digits = 0;
    while (i < token.size() && IsDigit(token[i])) {
      text += token[i++];
      ++exponent_digits;
    }
    // An exponent letter needs at least one digit and must end the token, so "1E" and "1E5x" are
    // refused.
    if (exponent_digits == 0 || i != token.size()) return false;
  }
  errno = 0;
  const float parsed = std::strtof(text.c_str(), nullptr);
  // A value beyond the float range comes back as an infinity, and the token is refused.
  if (std::isinf(parsed)) return false;
  *value = parsed;
  return true;
}

bool FreeFormatReader::ReadLine(std::string_view* line) {
  // Once the end is seen it stays seen: later calls keep returning false without looking at
  // bytes_.
  if (at_end_ || pos_ >= bytes_.size()) {
    at_end_ = true;
    return false;
  }
  const std::string_view bytes(bytes_);
  const size_t end = bytes.find('\n', pos_);
  std::string_view text;
  if (end == std::string_view::npos) {
    text = bytes.substr(pos_);
    pos_ = bytes_.size();
  } else {
    text = bytes.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  }
  if (text.size() == 1 && text.front() == kEndOfFileByte) {
    at_end_ = true;
    return false;
  }
  *line = text;
  return true;
}

// Fills the year (when given) and then each value from successive lines. A "/" stops early and
// leaves the remaining items as they were; running out of lines first gives kEndOfFile.
ReadStatus FreeFormatReader::Read(int32_t* year, std::span<float> values) {
  const size_t items = (year != nullptr ? 1 : 0) + values.size();
  size_t item = 0;
  std::string_view line;
  // Even a read of no items takes one line.
  if (!ReadLine(&line)) return items == 0 ? ReadStatus::kOk
                                          : ReadStatus::kEndOfFile;
  size_t pos = 0;
  // A comma directly after the start of the read or after another comma
  // stands for an empty item.
  bool after_separator_comma = true;
  while (item < items) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    // A blank rest of line moves on to the next line, so the items may span several lines.
    if (pos == line.size()) {
      if (!ReadLine(&line)) return ReadStatus::kEndOfFile;
      pos = 0;
      continue;
    }
    const char c = line[pos];
    if (c == '/') return ReadStatus::kOk;
    if (c == ',') {
      // In "1,,3", the second comma skips item 1, leaving it unchanged, and 3 goes to item 2.
      if (after_separator_comma) ++item;
      after_separator_comma = true;
      ++pos;
      continue;
    }
    size_t end = pos;
    while (end < line.size() && !EndsToken(line[end])) ++end;
    const std::string_view token = line.substr(pos, end - pos);
    pos = end;
    after_separator_comma = false;
    // When a year is given, item 0 is the year, so values are indexed one lower.
    const bool ok = (year != nullptr && item == 0)
                        ? ParseIntegerToken(token, year)
                        : ParseFloatToken(
                              token,
                              &values[item - (year != nullptr ? 1 : 0)]);
    if (!ok) return ReadStatus::kConversionError;
    ++item;
  }
  return ReadStatus::kOk;
}

}  // namespace weather
