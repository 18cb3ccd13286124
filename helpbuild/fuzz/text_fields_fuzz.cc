// Fuzz harness of the text field helpers GETCM, CHREAL, NUM, CAPS, LENTRIM
// and the integer input field: no crash, no undefined behaviour, and the
// results that hold for every text.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "text_fields.h"

namespace {

using helpbuild::FieldArray;
using helpbuild::kFieldCount;
using helpbuild::kFieldLength;
using helpbuild::kWorkStringLength;

std::string Padded80(std::string_view text) {
  std::string out(text.substr(0, kWorkStringLength));
  out.resize(kWorkStringLength, ' ');
  return out;
}

// The words of a work string without quotes or "=": the blank-separated
// words, of which one that reaches column 80 is not stored, at most ten.
std::vector<std::string> PlainWords(const std::string& work80) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < work80.size()) {
    if (work80[i] == ' ') {
      ++i;
      continue;
    }
    const size_t end = work80.find(' ', i);
    if (end == std::string::npos) break;  // reaches column 80
    words.push_back(work80.substr(i, end - i));
    i = end;
  }
  if (words.size() > static_cast<size_t>(kFieldCount)) words.resize(kFieldCount);
  return words;
}

void CheckGetcm(FieldArray& fields, std::string_view text) {
  const std::string work = Padded80(text);
  fields.GETCM(text);
  for (int k = 1; k <= kFieldCount; ++k) {
    const std::string& field = fields.field(k);
    FUZZ_CHECK(field.size() == static_cast<size_t>(kFieldLength));
    // Every field is a stretch of the work string (column 0 reads as a
    // blank), blank-padded.
    const int n = helpbuild::TrimmedLength(field);
    FUZZ_CHECK(n == 0 || (" " + work).find(field.substr(0, n)) != std::string::npos);
  }
  if (work.find_first_of("\"'=") == std::string::npos) {
    const std::vector<std::string> words = PlainWords(work);
    for (int k = 1; k <= kFieldCount; ++k) {
      const std::string want =
          k <= static_cast<int>(words.size()) ? words[k - 1] : std::string();
      FUZZ_CHECK(fields.field(k) == Padded80(want));
    }
  }
}

void CheckChreal(std::string_view text) {
  const std::string chars = Padded80(text);
  float value = 1.0f;
  helpbuild::CHREAL(text, value);
  FUZZ_CHECK(!std::isnan(value));
  // The sign is negative exactly when a "-" stands among the 80 characters.
  FUZZ_CHECK(std::signbit(value) == (chars.find('-') != std::string::npos));
  // Up to seven digits and nothing else: the integer, exactly.
  const std::string trimmed = chars.substr(0, helpbuild::TrimmedLength(chars));
  if (!trimmed.empty() && trimmed.size() <= 7 &&
      trimmed.find_first_not_of("0123456789") == std::string::npos) {
    FUZZ_CHECK(value == static_cast<float>(std::strtol(trimmed.c_str(), nullptr, 10)));
  }
}

void CheckNum(std::string_view text) {
  const std::string chars = Padded80(text);
  std::string digits;
  for (char ch : chars) {
    if (ch >= '0' && ch <= '9') digits += ch;
  }
  const int32_t n = helpbuild::NUM(text);
  if (digits.size() <= 9) {
    FUZZ_CHECK(n == (digits.empty() ? 0 : std::atoi(digits.c_str())));
  }
}

void CheckCaps(std::string_view text) {
  std::string changed(text);
  helpbuild::CAPS(changed);
  FUZZ_CHECK(changed.size() == text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    const bool capital = i < static_cast<size_t>(kWorkStringLength) &&
                         ch >= 'A' && ch <= 'Z';
    FUZZ_CHECK(changed[i] == (capital ? static_cast<char>(ch - 'A' + 'a') : ch));
  }
}

void CheckLentrim(std::string_view text) {
  const int32_t n = helpbuild::LENTRIM(text);
  FUZZ_CHECK(n >= 1 && static_cast<size_t>(n) <= std::max<size_t>(text.size(), 1));
  for (size_t i = n; i < text.size(); ++i) FUZZ_CHECK(text[i] == ' ');
}

// A numeric input field holding an integer: blanks ignored, an optional
// sign before the digits, within the 32-bit range.
void CheckIntegerField(std::string_view text) {
  std::string packed;
  for (char ch : text) {
    if (ch != ' ') packed += ch;
  }
  const size_t digits_from =
      !packed.empty() && (packed[0] == '-' || packed[0] == '+') ? 1 : 0;
  bool valid = packed.find_first_not_of("0123456789", digits_from) ==
               std::string::npos;
  long long want = 0;
  if (valid) {
    const bool negative = !packed.empty() && packed[0] == '-';
    for (char ch : packed) {
      if (ch < '0' || ch > '9') continue;
      want = want * 10 + (ch - '0');
      if (want > (1LL << 32)) break;
    }
    if (negative) want = -want;
    valid = want >= INT32_MIN && want <= INT32_MAX;
  }
  int32_t value = 12345;
  const bool ok = helpbuild::ReadIntegerField(text, value);
  FUZZ_CHECK(ok == valid);
  FUZZ_CHECK(ok ? value == want : value == 12345);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Two calls of GETCM on one field array: the field start of the first
  // call carries into the second.
  FieldArray fields;
  const size_t half = size / 2;
  CheckGetcm(fields, text.substr(0, half));
  CheckGetcm(fields, text.substr(half));
  CheckChreal(text);
  CheckNum(text);
  CheckCaps(text);
  CheckLentrim(text);
  CheckIntegerField(text.substr(0, 16));
  return 0;
}
