// The failure report of the weather program.
#include "failure_report.h"

namespace weather {
namespace {

// The length of the well-formed UTF-8 character that starts `text`, 0 when
// none does (a stray continuation byte, a cut sequence, an overlong form, a
// surrogate, a value beyond U+10FFFF).
size_t Utf8Length(std::string_view text) {
  const auto byte = [&text](size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char second_low = 0x80;  // the range of the second byte
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;   // no overlong form
    if (lead == 0xED) second_high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;   // no overlong form
    if (lead == 0xF4) second_high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  if (byte(1) < second_low || byte(1) > second_high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

std::string VisibleText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      shown += byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
      ++i;
      continue;
    }
    const size_t length = Utf8Length(text.substr(i));
    if (length == 0) {
      // A byte outside any well-formed character: 0x80-0x9F is a control
      // on an 8-bit terminal.
      shown += byte <= 0x9F ? '?' : static_cast<char>(byte);
      ++i;
    } else if (byte == 0xC2 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      shown += '?';  // a C1 control, U+0080 to U+009F
      i += length;
    } else {
      shown.append(text, i, length);
      i += length;
    }
  }
  return shown;
}

Failure Failure::File(int number, std::string_view text, int unit,
                      std::string_view path) {
  std::string full(text);
  full += ", unit ";
  full += std::to_string(unit);
  full += ", file ";
  full += path;
  return Failure(number, std::move(full));
}

Failure Failure::OutOfMemory(std::string_view routine) {
  Failure failure(kOutOfMemory, "out of memory");
  failure.AddRoutine(routine);
  return failure;
}

std::string Failure::Line() const {
  return "Error (" + std::to_string(number_) + "): " + VisibleText(text_);
}

void Failure::Print(std::ostream& err) const {
  err << Line() << '\n';
  for (const std::string& routine : trace_) err << routine << '\n';
  err.flush();
}

}  // namespace weather
