// Text that may come from a file, as the builder shows it.
#include "shown_text.h"

namespace helpbuild {
namespace {

bool InRange(std::string_view text, size_t at, unsigned char low,
             unsigned char high) {
  if (at >= text.size()) return false;
  const unsigned char byte = static_cast<unsigned char>(text[at]);
  return byte >= low && byte <= high;
}

}  // namespace

size_t Utf8CharLength(std::string_view text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  // The range of the second byte and the length, by lead byte; the later
  // bytes are 80-BF.
  unsigned char low = 0x80, high = 0xBF;
  size_t length;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (!InRange(text, at + 1, low, high)) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (!InRange(text, at + k, 0x80, 0xBF)) return 0;
  }
  return length;
}

std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  ShowText(text, NulBytes::kShown,
           [&shown](std::string_view piece) { shown.append(piece); });
  return shown;
}

}  // namespace helpbuild
