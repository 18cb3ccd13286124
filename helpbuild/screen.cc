// The builder's screen layer.
#include "screen.h"

namespace helpbuild {

Screen::Screen(Console& console, FieldArray& fields)
    : console_(console), fields_(fields) {}
void Screen::SCREEN() {}
void Screen::POSCUR(int32_t, int32_t) {}
void Screen::PUTSTR(int32_t, int32_t, std::string_view, int32_t, int32_t,
                    int32_t) {}
void Screen::PUTCHR(int32_t, int32_t, char, int32_t, int32_t) {}
void Screen::CLS(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void Screen::BOX(int32_t, int32_t, int32_t, int32_t) {}
void Screen::GETCHAR(int32_t& key, int32_t& done) {
  key = 13;
  done = 1;
}
void Screen::MessageLine(std::string_view) {}
int Screen::Attribute(int32_t, int32_t) { return 0; }
std::string& Screen::message_line(int i) {
  if (static_cast<int>(message_lines_.size()) <= i) {
    message_lines_.resize(i + 1, std::string(kMessageLineLength, ' '));
  }
  return message_lines_[i];
}

}  // namespace helpbuild
