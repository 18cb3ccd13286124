// Text that may come from a file, as the builder shows it on the terminal
// and in failure reports: it never controls the terminal.
#ifndef HELPBUILD_SHOWN_TEXT_H_
#define HELPBUILD_SHOWN_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace helpbuild {

// What is shown in place of a control byte.
constexpr char kControlSubstitute = '?';

// What becomes of a NUL byte: on the screen it is dropped (a terminal shows
// nothing for it), in a report it shows as kControlSubstitute.
enum class NulBytes { kDropped, kShown };

// The length (2 to 4) of the well-formed UTF-8 character that starts at
// text[at], or 0 when none starts there (an ASCII byte, a continuation
// byte, an overlong form, a surrogate, a code beyond U+10FFFF, or a cut
// character).
//   ("\xc3\xa9", 0) -> 2    ("\xe2\x80\x9c", 0) -> 3    ("\xe0\x80\x9b", 0) -> 0
size_t Utf8CharLength(std::string_view text, size_t at);

// Hands `text` to `emit` in pieces as it is to be shown, so that it never
// controls a terminal: every control byte (0x01-0x1F, 0x7F, and NUL as
// `nul` says), every C1 control in UTF-8 (the two bytes C2 80 to C2 9F) and
// every byte 0x80-0x9F that is no part of a well-formed UTF-8 character (a
// C1 control on an 8-bit terminal) shows as one kControlSubstitute, so one
// column stays one column. Well-formed UTF-8 and other bytes pass as they
// are. Where NUL bytes are dropped, the rest is judged as it reaches the
// terminal, without them.
//   "A\x1b[?25l" -> "A?[?25l"    "a\tb" -> "a?b"    "\xc2\x9b" -> "?"
//   "A\x9b" "2J" -> "A?2J"    "\xe2\x80\x9c" -> "\xe2\x80\x9c"
//   "x\0y" -> "xy" (kDropped), "x?y" (kShown)
template <typename Emit>
void ShowText(std::string_view text, NulBytes nul, Emit emit) {
  if (nul == NulBytes::kDropped && text.find('\0') != std::string_view::npos) {
    std::string without_nul;
    without_nul.reserve(text.size());
    for (char ch : text) {
      if (ch != '\0') without_nul.push_back(ch);
    }
    ShowText(without_nul, NulBytes::kShown, emit);
    return;
  }
  size_t plain = 0;  // start of the bytes not yet handed on
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte < 0x7F) continue;
    size_t end = i + 1;  // after the bytes shown as one substitute
    if (byte >= 0x80) {
      const size_t length = Utf8CharLength(text, i);
      if (length > 0) {
        const bool c1 = byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (!c1) {
          i += length - 1;
          continue;
        }
        end = i + 2;
      } else if (byte > 0x9F) {
        continue;  // no control on either kind of terminal
      }
    }
    emit(text.substr(plain, i - plain));
    emit(std::string_view(&kControlSubstitute, 1));
    plain = end;
    i = end - 1;
  }
  emit(text.substr(plain));
}

// `text` as a failure report shows it (ShowText, NUL shown).
//   "f\x1b]2;T\x07.fmt" -> "f?]2;T?.fmt"
std::string ShownText(std::string_view text);

}  // namespace helpbuild

#endif  // HELPBUILD_SHOWN_TEXT_H_
