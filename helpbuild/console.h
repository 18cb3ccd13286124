// The terminal behind the builder's screen layer: cursor, colour attribute,
// text and keys. Tests replace it with a fake.
#ifndef HELPBUILD_CONSOLE_H_
#define HELPBUILD_CONSOLE_H_

#include <iosfwd>
#include <memory>
#include <string_view>

#include "shown_text.h"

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
  // Writes `text` at the cursor, no line end. Output is buffered; it keeps
  // its order with the cursor and colour changes around it.
  virtual void Write(std::string_view text) = 0;
  // Writes `text` and a line end (a console message line; the caller has
  // already put the leading blank and wrapped it).
  virtual void WriteLine(std::string_view text) = 0;
  // Sends what is buffered to the terminal.
  virtual void Flush() = 0;
  // Waits for one key without echo and returns its code 0..255; an extended
  // key arrives as a prefix (0 or 224) and its own code on the next call.
  // What is buffered is sent first.
  virtual int ReadKey() = 0;
  // The run is over: sends what is buffered, resets the colours (SGR 0) and
  // gives the terminal back as it was. Nothing is written after it but what
  // WriteReport adds.
  virtual void Finish() = 0;
  // After Finish: writes a failure report (as FailureReport::Text gives it,
  // its file bytes already shown safely) to `errors` and flushes it. When the
  // report shows on the terminal of the screen, it starts at column 1 of a
  // line of its own (the screen's row is ended when text stands on it).
  virtual void WriteReport(std::ostream& errors, std::string_view report);
};

// The real console: standard output and standard input. Output is buffered
// and sent before a key is awaited, at the latest 50 ms after the previous
// send when more is written, and on every way out. The text given to Write
// and WriteLine, which may come from a file, never controls the terminal: it
// is sent as ShowText shows it, a NUL character not at all (a terminal shows
// nothing for it), every other control byte, C1 control in UTF-8 and byte
// 0x80-0x9F outside a well-formed UTF-8 character as one kControlSubstitute:
// one column, as any other character of the text. When standard input is a terminal
// it is in raw mode without echo from here to Finish, so that keys typed
// while the builder works wait for the next ReadKey. Ctrl-C, SIGTERM, SIGHUP
// and SIGQUIT send the buffered output, reset the colours, restore the
// terminal, remove the new file of a rewrite not yet renamed
// (RemovePendingFile) and end the process as the signal would; Ctrl-Z does the same
// before it stops the process, and raw mode and the colour come back when it
// continues in the foreground.
std::unique_ptr<Console> MakeTerminalConsole();

// How keys are taken from the input bytes.
enum class KeyMode {
  // A terminal in raw mode: Enter is 13; cursor and function keys arrive as
  // escape sequences and are handed on as 0 and the PC key code (up 72,
  // down 80, left 75, right 77, home 71, end 79, page up 73, page down 81,
  // insert 82, delete 83, F1-F10 59-68); other bytes as they are.
  //   "\x1b[A" -> 0, 72     "\x1b[15~" -> 0, 63     "\r" -> 13
  kTerminal,
  // A pipe or file: bytes as they come, LF is Enter (13), a CR right before
  // an LF is dropped, and the end of input is Enter.
  //   "a\r\n" -> 97, 13     "" -> 13, 13, ...
  kPipe,
};

// The same console over streams, for tests: the escape sequences and the
// text, as the real console sends them, go to `out` (when flushed), the keys
// come from `in`, decoded as `mode` says, and the largest window is
// `columns` x `rows`. No signal handling, no terminal modes.
//   SetCursorPosition(4, 2) writes "\x1b[3;5H"
//   SetTextAttribute(30) writes "\x1b[93;44m" (bright yellow on blue)
std::unique_ptr<Console> MakeStreamConsole(std::ostream& out, std::istream& in,
                                           KeyMode mode, int columns = 80,
                                           int rows = 25);

}  // namespace helpbuild

#endif  // HELPBUILD_CONSOLE_H_
