// The console over streams: the exact escape bytes written and the key codes
// decoded from terminal and piped input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "screen.h"

namespace helpbuild {
namespace {

// The first `n` keys that a console in `mode` reads from `input`.
std::vector<int> Keys(const std::string& input, KeyMode mode, int n) {
  std::ostringstream out;
  std::istringstream in(input);
  auto console = MakeStreamConsole(out, in, mode);
  std::vector<int> keys;
  for (int i = 0; i < n; ++i) keys.push_back(console->ReadKey());
  return keys;
}

TEST(StreamConsoleTest, CursorPositionEscapes) {
  struct Case {
    int x, y;
    std::string want;
  };
  const Case kCases[] = {
      {0, 0, "\x1b[1;1H"}, {4, 2, "\x1b[3;5H"}, {79, 24, "\x1b[25;80H"},
      // Outside the screen: refused, nothing written.
      {-1, 0, ""}, {0, -1, ""}, {80, 0, ""}, {0, 25, ""},
  };
  for (const Case& c : kCases) {
    std::ostringstream out;
    std::istringstream in;
    auto console = MakeStreamConsole(out, in, KeyMode::kPipe, 80, 25);
    console->SetCursorPosition(c.x, c.y);
    console->Flush();
    EXPECT_EQ(c.want, out.str()) << c.x << "," << c.y;
  }
}

TEST(StreamConsoleTest, ColourAttributesAsSgr) {
  struct Case {
    int fg, bg;
    std::string want;
  };
  const Case kCases[] = {
      {0, 15, "\x1b[30;40m"},   // attribute 0
      {15, 0, "\x1b[97;40m"},   // 15: bright white
      {0, 7, "\x1b[30;47m"},    // 112
      {6, 1, "\x1b[93;44m"},    // 30: bright yellow on blue
      {1, 0, "\x1b[34;40m"},    // blue
      {2, 0, "\x1b[32;40m"},    // green
      {4, 0, "\x1b[31;40m"},    // red
      {5, 6, "\x1b[35;43m"},    // magenta on yellow (96)
      {3, 4, "\x1b[36;41m"},    // cyan on red
  };
  for (const Case& c : kCases) {
    std::ostringstream out;
    std::istringstream in;
    auto console = MakeStreamConsole(out, in, KeyMode::kPipe);
    console->SetTextAttribute(Screen::Attribute(c.fg, c.bg));
    console->Flush();
    EXPECT_EQ(c.want, out.str()) << c.fg << "," << c.bg;
  }
}

TEST(StreamConsoleTest, ScreenRoutinesWriteExactBytes) {
  std::ostringstream out;
  std::istringstream in;
  auto console = MakeStreamConsole(out, in, KeyMode::kPipe);
  FieldArray fields;
  Screen screen(*console, fields);
  screen.PUTSTR(2, 3, "abc", 2, 15, 0);
  screen.PUTCHR(5, 10, '+', 0, 7);
  screen.MessageLine("done");
  console->Flush();
  EXPECT_EQ("\x1b[2;3H\x1b[97;40mab"
            "\x1b[5;10H\x1b[30;47m \x1b[6;11H+"
            " done\n",
            out.str());
}

// Output waits in the buffer until a key is awaited, Flush or Finish; a NUL
// character never reaches the terminal; Finish resets the colours once and
// ends the output.
TEST(StreamConsoleTest, BufferedUntilAKeyIsAwaitedAndResetAtTheEnd) {
  std::ostringstream out;
  std::istringstream in("\n");
  auto console = MakeStreamConsole(out, in, KeyMode::kPipe);
  console->SetTextAttribute(Screen::Attribute(15, 0));
  console->Write(std::string("name.drv\0 x", 11));
  EXPECT_EQ("", out.str());
  EXPECT_EQ(13, console->ReadKey());
  EXPECT_EQ("\x1b[97;40mname.drv x", out.str());
  console->WriteLine(std::string("\0", 1));
  console->Finish();
  console->Finish();
  EXPECT_EQ("\x1b[97;40mname.drv x\n\x1b[0m", out.str());
}

// Text written to the screen, which may come from a file, never reaches the
// terminal as a control: each control byte, each C1 control in UTF-8 and
// each byte 0x80-0x9F outside UTF-8 shows as one "?"; NUL is dropped; the
// console's own escapes stay.
TEST(StreamConsoleTest, ControlBytesOfTextShowAsSubstitutes) {
  struct Case {
    std::string text;
    std::string want;
  };
  const Case kCases[] = {
      {"B\x1b[?25l\x1b[?1049h -y", "B?[?25l?[?1049h -y"},
      {"\x01\x07\x08\t\n\r\x1a\x1b\x1f\x7f", "??????????"},
      {"t\x1b]2;title\x07", "t?]2;title?"},
      // C1 controls in UTF-8: two bytes, one substitute (also with NULs
      // between them, which are dropped).
      {"a\xc2\x80" "b\xc2\x9b" "6n\xc2\x9f", "a?b?6n?"},
      {std::string("\xc2\0\x9b", 3), "?"},
      // Other UTF-8 text and a lone C2 pass as they are; a stray byte
      // 0x80-0x9F (a C1 control on an 8-bit terminal) shows as one "?".
      {"\xc2\xa0\xc3\xa9\xe2\x94\x80\x9b", "\xc2\xa0\xc3\xa9\xe2\x94\x80?"},
      {"A\x9b" "2J", "A?2J"},
      {"\xc2\x7f\xc2", "\xc2?\xc2"},
      {std::string("x\0y\0", 4), "xy"},
      {" ~+|-", " ~+|-"},
  };
  for (const Case& c : kCases) {
    std::ostringstream out;
    std::istringstream in;
    auto console = MakeStreamConsole(out, in, KeyMode::kPipe);
    console->SetTextAttribute(15);
    console->Write(c.text);
    console->WriteLine(c.text);
    console->Flush();
    EXPECT_EQ("\x1b[97;40m" + c.want + c.want + "\n", out.str()) << c.text;
  }
}

// More than the buffer holds goes out whole and in order.
TEST(StreamConsoleTest, LongOutputKeepsItsOrder) {
  std::ostringstream out;
  std::istringstream in;
  auto console = MakeStreamConsole(out, in, KeyMode::kPipe);
  std::string want;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'x');
    console->Write(text);
    want += text;
  }
  console->Write(std::string(200000, 'y'));
  want += std::string(200000, 'y');
  console->Flush();
  EXPECT_EQ(want, out.str());
}

TEST(StreamConsoleTest, LargestWindowOfAStream) {
  std::ostringstream out;
  std::istringstream in;
  int columns = 0, rows = 0;
  MakeStreamConsole(out, in, KeyMode::kPipe, 100, 40)->LargestWindowSize(columns, rows);
  EXPECT_EQ(100, columns);
  EXPECT_EQ(40, rows);
}

TEST(StreamConsoleTest, TerminalKeys) {
  struct Case {
    std::string input;
    std::vector<int> want;
  };
  const Case kCases[] = {
      {"\r", {13}},
      {"a\x7f", {97, 127}},
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {0, 72, 0, 80, 0, 77, 0, 75}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {0, 71, 0, 79, 0, 71, 0, 79}},
      {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0, 71, 0, 79, 0, 71, 0, 79}},
      {"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {0, 73, 0, 81, 0, 82, 0, 83}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 59, 0, 60, 0, 61, 0, 62}},
      {"\x1b[11~\x1b[15~\x1b[17~\x1b[21~", {0, 59, 0, 63, 0, 64, 0, 68}},
      {"\x1b[[A\x1b[[E", {0, 59, 0, 63}},
      // Modifiers are passed over.
      {"\x1b[1;5C\x1b[3;2~", {0, 77, 0, 83}},
      // A lone Escape, and Escape followed by another key.
      {"\x1b", {27, 13}},
      {"\x1bx", {27, 120}},
      // A sequence of no known key is passed over.
      {"\x1b[99~z\x1b[Zq", {122, 113}},
      // The end of input is Enter.
      {"", {13, 13}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, Keys(c.input, KeyMode::kTerminal, static_cast<int>(c.want.size())))
        << "input \"" << c.input << '"';
  }
}

TEST(StreamConsoleTest, PipedKeys) {
  struct Case {
    std::string input;
    std::vector<int> want;
  };
  const Case kCases[] = {
      {"a\r\nb\n", {97, 13, 98, 13, 13}},
      {"\n\n", {13, 13, 13}},
      {"\r\r\n", {13, 13, 13}},
      {"\rx", {13, 120, 13}},
      // No escape decoding from a pipe: bytes as they come.
      {"\x1b[A", {27, 91, 65, 13}},
      {"\xe0H", {224, 72}},
      {"", {13, 13, 13}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.want, Keys(c.input, KeyMode::kPipe, static_cast<int>(c.want.size())))
        << "input \"" << c.input << '"';
  }
}

}  // namespace
}  // namespace helpbuild
