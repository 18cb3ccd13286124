// The terminal behind the builder's screen layer: cursor, colour attribute,
// text and keys. Tests replace it with a fake.
#ifndef HELPBUILD_CONSOLE_H_
#define HELPBUILD_CONSOLE_H_

#include <memory>
#include <string_view>

namespace helpbuild {

class Console {
 public:
  virtual ~Console() = default;

  // The largest window the display allows, in columns and rows.
  virtual void LargestWindowSize(int& columns, int& rows) = 0;
  // Moves the cursor to column x, row y, both counted from 0.
  virtual void SetCursorPosition(int x, int y) = 0;
  // Colour of the text written afterwards. Attribute bits: foreground 1 blue,
  // 2 green, 4 red, 8 bright; background 16 blue, 32 green, 64 red.
  virtual void SetTextAttribute(int attribute) = 0;
  // Writes `text` at the cursor, no line end; it has reached the terminal
  // when the call returns.
  virtual void Write(std::string_view text) = 0;
  // Writes `text` and a line end (a console message line; the caller has
  // already put the leading blank and wrapped it).
  virtual void WriteLine(std::string_view text) = 0;
  // Waits for one key without echo and returns its code 0..255; an extended
  // key arrives as a prefix (0 or 224) and its own code on the next call.
  virtual int ReadKey() = 0;
};

// The real console: standard output and standard input. Keys come in raw
// mode without echo when standard input is a terminal; the terminal is
// restored after each key and on every way out (signals included).
std::unique_ptr<Console> MakeTerminalConsole();

}  // namespace helpbuild

#endif  // HELPBUILD_CONSOLE_H_
