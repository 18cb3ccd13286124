// Text field helpers: splitting a work string into fields, numbers from
// field text, lower-casing of capitals, trimmed length.
#ifndef HELPBUILD_TEXT_FIELDS_H_
#define HELPBUILD_TEXT_FIELDS_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace helpbuild {

constexpr int kWorkStringLength = 80;
constexpr int kFieldCount = 10;
constexpr int kFieldLength = 80;

// The field array that GETCM fills from a work string. The column at which
// the most recent field began survives from one call to the next.
class FieldArray {
 public:
  FieldArray();

  // GETCM: blanks the ten fields and fills them from `work` (its first 80
  // characters, blank-padded when shorter). Blanks and "=" separate fields
  // outside quotes; a field that starts with a quote loses its first and
  // last character.
  //   GETCM("backup yes") -> field(1) "backup", field(2) "yes"
  void GETCM(std::string_view work);

  // Field k, 80 characters, blank-padded.  REQUIRES: 1 <= k <= 10.
  const std::string& field(int k) const { return fields_[k - 1]; }

 private:
  std::array<std::string, kFieldCount> fields_;
  int field_start_ = 0;
};

// CHREAL: the number in the first 80 characters of `text` (blank-padded).
//   "12.5" -> 12.5f, "3-" -> -3.0f, "1,234.5" -> 1234.5f, "1e3" -> 13.0f
void CHREAL(std::string_view text, float& value);

// NUM: the digits of the first 80 characters of `text` as an integer; every
// other character is passed over.  "-12" -> 12, "1.5" -> 15.
int32_t NUM(std::string_view text);

// CAPS: capital letters A-Z among the first 80 characters of `text` become
// small letters, in place; every other character stays.
void CAPS(std::string& text);

// LENTRIM: position (1-based) of the last non-blank character of `text`;
// 1 when there is none.
int32_t LENTRIM(std::string_view text);

// The length of `text` without trailing blanks (0 for an all-blank text).
int TrimmedLength(std::string_view text);

// Reads `field` as a numeric input field holding an integer: blanks anywhere
// are ignored, an all-blank field reads as 0, a sign may precede the digits.
// Returns false (and leaves `value`) for any other character or a value
// beyond the 32-bit range.
//   " -12" -> -12, "1 2 " -> 12, "    " -> 0, " 1.5" -> false, "  ab" -> false
bool ReadIntegerField(std::string_view field, int32_t& value);

}  // namespace helpbuild

#endif  // HELPBUILD_TEXT_FIELDS_H_
