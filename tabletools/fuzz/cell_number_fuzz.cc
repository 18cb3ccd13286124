// Fuzz target: reading a number field, checked against an independent reader.
//
// For any byte string ReadCellNumber must
//   - agree with CheckCellNumber on the status;
//   - fail as an invalid character exactly when the text, blanks removed, is
//     not of the number grammar, and then point at a non-blank byte;
//   - otherwise give the float that glibc's correctly rounded strtof gives for
//     the same decimal (two implied decimals made explicit), or out of range
//     where strtof overflows;
//   - give the same status and value with every blank removed;
//   - read back the shortest decimal of a value it gave to the same float.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cell_number.h"

namespace {

using tabletools::CheckCellNumber;
using tabletools::NumberRead;
using tabletools::NumberStatus;
using tabletools::ReadCellNumber;

void Require(bool ok, const char* what, std::string_view field) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\nfield (%zu bytes): \"%.*s\"\n", what, field.size(),
               static_cast<int>(field.size()), field.data());
  std::abort();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool SameBits(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
  }
  uint32_t x, y;
  std::memcpy(&x, &a, 4);
  std::memcpy(&y, &b, 4);
  return x == y;
}

// The number grammar over a text without blanks, written out on its own:
//   [sign] (INF | NAN)                       letters in either case
//   [sign] digits* [. digits*] [exponent]    exponent only after a digit
//   exponent := (E|D|Q) [sign] digits+  |  sign digits+
struct Parsed {
  bool valid = false;
  bool negative = false;
  char word = 0;             // 'i' or 'n' for INF / NAN
  std::string int_digits;    // digits before the point (or all, with no point)
  std::string frac_digits;   // digits after the point
  bool point = false;
  std::string exponent;      // sign and digits, empty when there is none
};

Parsed ParseGrammar(std::string_view s) {
  Parsed r;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) r.negative = s[i++] == '-';
  const std::string_view rest = s.substr(i);
  if (rest.size() == 3) {
    std::string w;
    for (char c : rest) w += Lower(c);
    if (w == "inf" || w == "nan") {
      r.valid = true;
      r.word = w[0];
      return r;
    }
  }
  while (i < s.size() && IsDigit(s[i])) r.int_digits += s[i++];
  if (i < s.size() && s[i] == '.') {
    r.point = true;
    ++i;
    while (i < s.size() && IsDigit(s[i])) r.frac_digits += s[i++];
  }
  if (i < s.size()) {
    if (r.int_digits.empty() && r.frac_digits.empty()) return r;
    const char c = Lower(s[i]);
    if (c == 'e' || c == 'd' || c == 'q') ++i;
    else if (c != '+' && c != '-') return r;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) r.exponent += s[i++];
    const size_t first = i;
    while (i < s.size() && IsDigit(s[i])) r.exponent += s[i++];
    if (i == first || i != s.size()) return r;
  }
  r.valid = true;
  return r;
}

// What the reader should give for a text of the grammar.
NumberRead Expected(const Parsed& p) {
  NumberRead want;
  if (p.word == 'i') {
    want.value = p.negative ? -INFINITY : INFINITY;
    return want;
  }
  if (p.word == 'n') {
    want.value = std::copysign(NAN, p.negative ? -1.0f : 1.0f);
    return want;
  }
  if (p.int_digits.empty() && p.frac_digits.empty()) return want;  // +0.0, sign or not
  // Make the two implied decimals explicit: 12345 -> 123.45, 5 -> 0.05.
  std::string text = p.negative ? "-" : "";
  if (p.point) {
    text += "0" + p.int_digits + "." + p.frac_digits;
  } else {
    const std::string d = std::string(2, '0') + p.int_digits;
    text += d.substr(0, d.size() - 2) + "." + d.substr(d.size() - 2);
  }
  if (!p.exponent.empty()) text += "e" + p.exponent;
  errno = 0;
  const float v = std::strtof(text.c_str(), nullptr);
  if (std::isinf(v)) {
    want.status = NumberStatus::kOutOfRange;
    return want;
  }
  want.value = v;
  return want;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view field(reinterpret_cast<const char*>(data), size);
  const NumberRead got = ReadCellNumber(field);
  Require(got.status == CheckCellNumber(field), "CheckCellNumber disagrees", field);

  std::string stripped;
  for (char c : field) {
    if (c != ' ') stripped += c;
  }
  const Parsed parsed = ParseGrammar(stripped);

  switch (got.status) {
    case NumberStatus::kInvalidCharacter:
      Require(!parsed.valid, "a number of the grammar read as invalid", field);
      Require(got.bad_offset >= 0 && static_cast<size_t>(got.bad_offset) < size,
              "bad offset outside the field", field);
      Require(field[static_cast<size_t>(got.bad_offset)] != ' ', "bad offset on a blank", field);
      break;
    case NumberStatus::kOutOfRange:
    case NumberStatus::kOk: {
      Require(parsed.valid, "a text outside the grammar read as a number", field);
      Require(got.bad_offset == 0, "bad offset without an invalid character", field);
      const NumberRead want = Expected(parsed);
      Require(got.status == want.status, "range status differs from strtof", field);
      if (got.status == NumberStatus::kOk) {
        Require(SameBits(got.value, want.value), "value differs from strtof", field);
      }
      break;
    }
    default:
      Require(false, "status outside the three documented ones", field);
  }

  // Blanks are ignored wherever they stand.
  const NumberRead plain = ReadCellNumber(stripped);
  Require(plain.status == got.status, "removing blanks changes the status", field);
  if (got.status == NumberStatus::kOk) {
    Require(SameBits(plain.value, got.value), "removing blanks changes the value", field);
  }

  // A value read renders as its shortest decimal (with a point, so that no
  // decimals are implied) and reads back to the same float.
  if (got.status == NumberStatus::kOk && std::isfinite(got.value)) {
    char text[64];
    const auto res = std::to_chars(text, text + sizeof text, got.value, std::chars_format::scientific);
    std::string shown(text, res.ptr);
    const size_t e = shown.find('e');
    if (shown.find('.') == std::string::npos) shown.insert(e, ".");
    const NumberRead again = ReadCellNumber(shown);
    Require(again.status == NumberStatus::kOk && SameBits(again.value, got.value),
            "shortest decimal does not read back", field);
  }
  return 0;
}
