// The real console: escape sequences on standard output, keys from standard
// input (a terminal in raw mode, or a pipe).
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <string>

#include "console.h"

namespace helpbuild {
namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 25;
// How long the rest of an escape sequence may take to arrive before a lone
// Escape key is assumed.
constexpr int kEscapeWaitMs = 50;

// Where key bytes come from. Both calls return a byte 0..255 or -1; Next
// waits for it (-1 at the end of input), NextSoon gives -1 also when nothing
// arrives within a short wait.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int Next() = 0;
  virtual int NextSoon() = 0;
};

class StreamSource : public ByteSource {
 public:
  explicit StreamSource(std::istream& in) : in_(in) {}
  int Next() override {
    const int ch = in_.get();
    return ch == std::char_traits<char>::eof() ? -1 : ch & 0xff;
  }
  int NextSoon() override { return Next(); }

 private:
  std::istream& in_;
};

class FdSource : public ByteSource {
 public:
  int Next() override {
    unsigned char byte;
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
      if (n == 1) return byte;
      if (n < 0 && errno == EINTR) continue;
      return -1;
    }
  }
  int NextSoon() override {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, kEscapeWaitMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? Next() : -1;
  }
};

// The PC key code of the escape sequence ESC `intro` `params` `final`, or 0
// when it is not a key the builder knows.
int KeyCodeOf(char intro, const std::string& params, int final_byte) {
  if (intro == 'O' || (intro == '[' && final_byte != '~')) {
    switch (final_byte) {
      case 'A': return 72;  // up
      case 'B': return 80;  // down
      case 'C': return 77;  // right
      case 'D': return 75;  // left
      case 'H': return 71;  // home
      case 'F': return 79;  // end
      case 'P': return 59;  // F1
      case 'Q': return 60;  // F2
      case 'R': return 61;  // F3
      case 'S': return 62;  // F4
      default: return 0;
    }
  }
  // ESC [ n ~ and ESC [ n ; modifiers ~
  const int n = std::atoi(params.substr(0, params.find(';')).c_str());
  switch (n) {
    case 1: case 7: return 71;   // home
    case 2: return 82;           // insert
    case 3: return 83;           // delete
    case 4: case 8: return 79;   // end
    case 5: return 73;           // page up
    case 6: return 81;           // page down
    case 11: case 12: case 13: case 14: case 15: return 59 + (n - 11);  // F1-F5
    case 17: case 18: case 19: case 20: case 21: return 64 + (n - 17);  // F6-F10
    default: return 0;
  }
}

// Turns input bytes into the key codes of the builder.
class KeyDecoder {
 public:
  KeyDecoder(ByteSource& source, KeyMode mode) : source_(source), mode_(mode) {}

  int ReadKey() {
    if (!pending_.empty()) {
      const int key = pending_.front();
      pending_.pop_front();
      return key;
    }
    return mode_ == KeyMode::kPipe ? PipeKey() : TerminalKey();
  }

 private:
  int PipeKey() {
    int byte = source_.Next();
    // The LF of a CR LF pair has already been given as Enter with its CR.
    if (byte == '\n' && after_cr_) byte = source_.Next();
    after_cr_ = byte == '\r';
    if (byte < 0 || byte == '\n' || byte == '\r') return kEnter;
    return byte;
  }

  int TerminalKey() {
    for (;;) {
      const int byte = source_.Next();
      // A terminal that has gone away gives Enter, so that no wait is endless.
      if (byte < 0) return kEnter;
      if (byte != kEscape) return byte;
      const int intro = source_.NextSoon();
      if (intro < 0) return kEscape;
      if (intro != '[' && intro != 'O') {
        pending_.push_back(intro);
        return kEscape;
      }
      std::string params;
      int final_byte = source_.NextSoon();
      if (intro == '[' && final_byte == '[') {
        // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
        final_byte = source_.NextSoon();
        if (final_byte >= 'A' && final_byte <= 'E') {
          pending_.push_back(59 + (final_byte - 'A'));
          return 0;
        }
        continue;
      }
      while (final_byte >= 0 && (final_byte < 0x40 || final_byte > 0x7e)) {
        params += static_cast<char>(final_byte);
        final_byte = source_.NextSoon();
      }
      const int code = final_byte < 0 ? 0 : KeyCodeOf(static_cast<char>(intro), params, final_byte);
      if (code != 0) {
        pending_.push_back(code);
        return 0;
      }
      // An escape sequence of no known key is passed over.
    }
  }

  ByteSource& source_;
  KeyMode mode_;
  std::deque<int> pending_;
  bool after_cr_ = false;
};

// ANSI colour number of the three colour bits of an attribute (1 blue,
// 2 green, 4 red); ANSI numbers them red 1, green 2, blue 4.
int AnsiColour(int bits) {
  return ((bits & 1) ? 4 : 0) | (bits & 2) | ((bits & 4) ? 1 : 0);
}

// --- Raw mode of the terminal on standard input ---------------------------

termios g_saved_mode;
volatile sig_atomic_t g_raw_active = 0;

void RestoreMode() {
  if (g_raw_active) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
    g_raw_active = 0;
  }
}

// Restores the terminal and ends the process as the signal would have.
void OnFatalSignal(int signal_number) {
  RestoreMode();
  // The handler was reset to the default on entry; the signal is delivered
  // again once this handler returns.
  ::raise(signal_number);
}

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction current {};
    ::sigaction(signal_number, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

// Raw mode without echo while it lives; Ctrl-C still raises its signal.
class RawMode {
 public:
  RawMode() {
    if (::tcgetattr(STDIN_FILENO, &g_saved_mode) != 0) return;
    InstallSignalHandlers();
    termios raw = g_saved_mode;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_raw_active = 1;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~RawMode() { RestoreMode(); }
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
};

// --- The console -----------------------------------------------------------

class StreamConsole : public Console {
 public:
  StreamConsole(std::ostream& out, std::unique_ptr<ByteSource> source,
                KeyMode mode, int columns, int rows, bool real_terminal)
      : out_(out),
        source_(std::move(source)),
        decoder_(*source_, mode),
        columns_(columns),
        rows_(rows),
        real_terminal_(real_terminal) {}

  void LargestWindowSize(int& columns, int& rows) override {
    columns = columns_;
    rows = rows_;
    winsize size{};
    if (real_terminal_ && ::isatty(STDOUT_FILENO) &&
        ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
        size.ws_row > 0) {
      columns = size.ws_col;
      rows = size.ws_row;
    }
  }

  void SetCursorPosition(int x, int y) override {
    // A position outside the screen is refused, as the console refuses it:
    // the cursor stays where it is.
    int columns, rows;
    LargestWindowSize(columns, rows);
    if (x < 0 || y < 0 || x >= columns || y >= rows) return;
    out_ << "\x1b[" << y + 1 << ';' << x + 1 << 'H';
    out_.flush();
  }

  void SetTextAttribute(int attribute) override {
    const int fg = attribute & 15;
    const int bg = (attribute >> 4) & 15;
    const int fg_code = ((fg & 8) ? 90 : 30) + AnsiColour(fg & 7);
    const int bg_code = ((bg & 8) ? 100 : 40) + AnsiColour(bg & 7);
    out_ << "\x1b[" << fg_code << ';' << bg_code << 'm';
    out_.flush();
  }

  void Write(std::string_view text) override {
    out_ << text;
    out_.flush();
  }

  void WriteLine(std::string_view text) override {
    out_ << text << '\n';
    out_.flush();
  }

  int ReadKey() override {
    if (real_terminal_ && ::isatty(STDIN_FILENO)) {
      RawMode raw;
      return decoder_.ReadKey();
    }
    return decoder_.ReadKey();
  }

 private:
  std::ostream& out_;
  std::unique_ptr<ByteSource> source_;
  KeyDecoder decoder_;
  int columns_;
  int rows_;
  bool real_terminal_;
};

}  // namespace

std::unique_ptr<Console> MakeTerminalConsole() {
  const KeyMode mode = ::isatty(STDIN_FILENO) ? KeyMode::kTerminal : KeyMode::kPipe;
  return std::make_unique<StreamConsole>(std::cout, std::make_unique<FdSource>(),
                                         mode, kDefaultColumns, kDefaultRows,
                                         /*real_terminal=*/true);
}

std::unique_ptr<Console> MakeStreamConsole(std::ostream& out, std::istream& in,
                                           KeyMode mode, int columns, int rows) {
  return std::make_unique<StreamConsole>(out, std::make_unique<StreamSource>(in),
                                         mode, columns, rows,
                                         /*real_terminal=*/false);
}

}  // namespace helpbuild
