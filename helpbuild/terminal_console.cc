// The real console: escape sequences on standard output, keys from standard
// input (a terminal in raw mode, or a pipe).
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <istream>
#include <ostream>
#include <string>

#include "console.h"
#include "key_decoder.h"
#include "pending_file.h"
#include "record_file.h"
#include "shown_text.h"

namespace helpbuild {
namespace {

constexpr int kDefaultColumns = 80;
constexpr int kDefaultRows = 25;

// ANSI colour number of the three colour bits of an attribute (1 blue,
// 2 green, 4 red); ANSI numbers them red 1, green 2, blue 4.
int AnsiColour(int bits) {
  return ((bits & 1) ? 4 : 0) | (bits & 2) | ((bits & 4) ? 1 : 0);
}

// The decimal digits of `value` (0 or more) into `out`; returns their count.
size_t Decimal(int value, char* out) {
  char digits[12];
  size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (size_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

// "ESC [ a ; b final" into `out` (at least 24 bytes); returns its length.
// Async-signal-safe.
//   Csi2(93, 44, 'm', out) -> "\x1b[93;44m"
size_t Csi2(int a, int b, char final, char* out) {
  size_t n = 0;
  out[n++] = '\x1b';
  out[n++] = '[';
  n += Decimal(a, out + n);
  out[n++] = ';';
  n += Decimal(b, out + n);
  out[n++] = final;
  return n;
}

// "ESC [ fg ; bg m" of a console attribute, into `out` (at least 12 bytes);
// returns its length. Async-signal-safe.
//   30 -> "\x1b[93;44m"
size_t SgrOf(int attribute, char* out) {
  const int fg = attribute & 15;
  const int bg = (attribute >> 4) & 15;
  const int fg_code = ((fg & 8) ? 90 : 30) + AnsiColour(fg & 7);
  const int bg_code = ((bg & 8) ? 100 : 40) + AnsiColour(bg & 7);
  return Csi2(fg_code, bg_code, 'm', out);
}

constexpr char kResetColours[] = "\x1b[0m";  // SGR 0
constexpr long kFlushIntervalNs = 50'000'000;  // 50 ms

// --- Output held until it is sent ------------------------------------------

// The buffer of the screen output. The real terminal's buffer is a static
// one that a signal handler may send: `length` grows only after the bytes it
// covers are in place, and `sending` marks a send in progress, which the
// handler then leaves alone rather than send the same bytes twice.
struct OutputBuffer {
  static constexpr size_t kCapacity = 1 << 16;
  char data[kCapacity];
  volatile sig_atomic_t length = 0;
  volatile sig_atomic_t sending = 0;
};

long NowNs() {
  timespec now;
  // The coarse clock costs no system call; its few milliseconds of
  // resolution are plenty for a 50 ms interval.
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return now.tv_sec * 1'000'000'000L + now.tv_nsec;
}

// Collects screen output in `buffer` and sends it through Send: when the
// buffer is full, when Flush is called, and when more is written 50 ms or
// later after the previous send.
class BufferedOutput {
 public:
  explicit BufferedOutput(OutputBuffer& buffer)
      : buffer_(buffer), last_send_ns_(NowNs()) {}
  virtual ~BufferedOutput() = default;

  // The console's own bytes (escape sequences, line ends), as they are.
  void Append(std::string_view bytes) {
    AppendChunk(bytes);
    FlushWhenDue();
  }

  // Text of the screen, which may come from a file, as ShowText shows it
  // (NUL bytes dropped).
  void AppendText(std::string_view text) {
    ShowText(text, NulBytes::kDropped,
             [this](std::string_view piece) { AppendChunk(piece); });
    FlushWhenDue();
  }

  void Flush() {
    buffer_.sending = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (buffer_.length > 0) Send(buffer_.data, static_cast<size_t>(buffer_.length));
    buffer_.length = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    buffer_.sending = 0;
    last_send_ns_ = NowNs();
  }

 protected:
  virtual void Send(const char* data, size_t size) = 0;

 private:
  void FlushWhenDue() {
    if (NowNs() - last_send_ns_ >= kFlushIntervalNs) Flush();
  }

  void AppendChunk(std::string_view chunk) {
    if (chunk.empty()) return;
    if (static_cast<size_t>(buffer_.length) + chunk.size() > OutputBuffer::kCapacity) {
      Flush();
      if (chunk.size() > OutputBuffer::kCapacity) {
        buffer_.sending = 1;
        Send(chunk.data(), chunk.size());
        buffer_.sending = 0;
        return;
      }
    }
    std::memcpy(buffer_.data + buffer_.length, chunk.data(), chunk.size());
    // The bytes are in place before the length that covers them.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    buffer_.length = static_cast<sig_atomic_t>(buffer_.length + chunk.size());
  }

  OutputBuffer& buffer_;
  long last_send_ns_;
};

class StreamOutput : public BufferedOutput {
 public:
  explicit StreamOutput(std::ostream& out) : BufferedOutput(own_), out_(out) {}

 protected:
  void Send(const char* data, size_t size) override {
    out_.write(data, static_cast<std::streamsize>(size));
    out_.flush();
  }

 private:
  OutputBuffer own_;
  std::ostream& out_;
};

// --- The process-wide state of the real terminal ---------------------------
// Signal handlers reach it, so it lives in static storage.

OutputBuffer g_screen_buffer;
termios g_saved_mode;
termios g_raw_mode;
// Raw mode is wanted from the console's set-up to Finish; it is active while
// the terminal is actually in it.
volatile sig_atomic_t g_raw_wanted = 0;
volatile sig_atomic_t g_raw_active = 0;
// The colour attribute in force, and whether a stop has reset the colours.
volatile sig_atomic_t g_attribute = -1;
volatile sig_atomic_t g_colours_reset = 0;
// Set by Finish: the run has ended and said so; handlers add nothing.
volatile sig_atomic_t g_finished = 0;

class FdOutput : public BufferedOutput {
 public:
  FdOutput() : BufferedOutput(g_screen_buffer) {}

 protected:
  void Send(const char* data, size_t size) override {
    // A terminal that has gone, or a pipe whose reader left: the screen
    // output goes nowhere, and the run goes on.
    WriteAll(STDOUT_FILENO, {data, size});
  }
};

// Puts the terminal back as it was found. Also from the background (after a
// stop and "bg"): with SIGTTOU blocked the change is allowed instead of
// stopping the process. Async-signal-safe.
void RestoreMode() {
  if (!g_raw_active) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &old);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  g_raw_active = 0;
}

// Raw mode again when it is wanted and the process is in the foreground (a
// background process must not change the terminal of the shell). TCSANOW
// keeps keys typed in the meantime. Async-signal-safe.
void ResumeMode() {
  if (!g_raw_wanted || g_raw_active) return;
  if (::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) return;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &g_raw_mode) == 0) g_raw_active = 1;
}

// Sends the buffered output (unless a send was interrupted), resets the
// colours and restores the terminal. Async-signal-safe.
void LeaveTerminal() {
  if (!g_finished) {
    if (!g_screen_buffer.sending && g_screen_buffer.length > 0) {
      WriteAll(STDOUT_FILENO, {g_screen_buffer.data,
                               static_cast<size_t>(g_screen_buffer.length)});
      g_screen_buffer.length = 0;
    }
    WriteAll(STDOUT_FILENO, {kResetColours, sizeof kResetColours - 1});
  }
  RestoreMode();
}

// Ctrl-C, SIGTERM, SIGHUP, SIGQUIT and every other signal whose default
// ends the process: leave the terminal as it was found, remove a new file
// not yet renamed, and end as the signal would have.
void OnFatalSignal(int signal_number) {
  LeaveTerminal();
  // The new file of a driver rewrite, if the signal came before its rename.
  RemovePendingFile();
  // SA_RESETHAND has put back the default action; the signal, blocked while
  // this handler runs, is delivered once it returns.
  ::raise(signal_number);
}

void OnContinue(int) {
  const int saved_errno = errno;
  ResumeMode();
  if (g_colours_reset && !g_finished && g_attribute >= 0) {
    char sgr[16];
    WriteAll(STDOUT_FILENO, {sgr, SgrOf(g_attribute, sgr)});
    g_colours_reset = 0;
  }
  errno = saved_errno;
}

void InstallStopHandler();

// Ctrl-Z: the shell gets its terminal back as it was, then the process stops
// as the signal would have; once continued, it carries on in raw mode.
void OnStop(int signal_number) {
  const int saved_errno = errno;
  LeaveTerminal();
  g_colours_reset = 1;
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal_number, &fallback, nullptr);
  ::raise(signal_number);  // pending: blocked while this handler runs
  sigset_t stop, old;
  sigemptyset(&stop);
  sigaddset(&stop, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &stop, &old);  // the process stops here
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  InstallStopHandler();
  // Continued (or never stopped, as an orphaned process is not).
  OnContinue(SIGCONT);
  errno = saved_errno;
}

// Installs `handler` for `signal_number` unless the signal is ignored (as
// for a program started in the background without job control).
void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction current {};
  ::sigaction(signal_number, nullptr, &current);
  if (current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

void InstallStopHandler() { Install(SIGTSTP, OnStop, SA_RESTART); }

void InstallSignalHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  const sigset_t ending = EndingSignals();
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (sigismember(&ending, signal_number) == 1) {
      Install(signal_number, OnFatalSignal, SA_RESETHAND);
    }
  }
  InstallStopHandler();
  Install(SIGCONT, OnContinue, SA_RESTART);
}

// Raw mode without echo on standard input, when it is a terminal; Ctrl-C,
// Ctrl-\ and Ctrl-Z still raise their signals, and output processing stays.
void EnterRawMode() {
  if (::tcgetattr(STDIN_FILENO, &g_saved_mode) != 0) return;
  g_raw_mode = g_saved_mode;
  g_raw_mode.c_lflag &= ~(ICANON | ECHO);
  g_raw_mode.c_iflag &= ~(ICRNL | INLCR | IGNCR);
  g_raw_mode.c_cc[VMIN] = 1;
  g_raw_mode.c_cc[VTIME] = 0;
  g_raw_wanted = 1;
  ResumeMode();
}

// --- The console -----------------------------------------------------------

class StreamConsole : public Console {
 public:
  // `terminal`: the console of the process, whose size and modes are those
  // of its standard output and input.
  StreamConsole(std::unique_ptr<BufferedOutput> output,
                std::unique_ptr<ByteSource> source, KeyMode mode, int columns,
                int rows, bool terminal)
      : output_(std::move(output)),
        source_(std::move(source)),
        decoder_(*source_, mode),
        columns_(columns),
        rows_(rows),
        terminal_(terminal),
        output_is_tty_(terminal && ::isatty(STDOUT_FILENO)) {
    QuerySize();
  }
  // Finish is the way out; should an unforeseen one bypass it, the terminal
  // at least gets its modes back.
  ~StreamConsole() override {
    if (terminal_) RestoreMode();
  }

  void LargestWindowSize(int& columns, int& rows) override {
    QuerySize();
    columns = columns_;
    rows = rows_;
  }

  void SetCursorPosition(int x, int y) override {
    // A position outside the screen is refused, as the console refuses it:
    // the cursor stays where it is.
    if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return;
    // "ESC [ row ; column H", 1-based.
    char text[32];
    output_->Append(std::string_view(text, Csi2(y + 1, x + 1, 'H', text)));
    mid_row_ = x > 0;
  }

  void SetTextAttribute(int attribute) override {
    char text[16];
    output_->Append(std::string_view(text, SgrOf(attribute, text)));
    if (terminal_) g_attribute = attribute;
  }

  void Write(std::string_view text) override {
    output_->AppendText(text);
    if (!text.empty()) mid_row_ = true;
  }

  void WriteLine(std::string_view text) override {
    output_->AppendText(text);
    output_->Append("\n");
    mid_row_ = false;
  }

  void Flush() override { output_->Flush(); }

  int ReadKey() override {
    output_->Flush();
    return decoder_.ReadKey();
  }

  void Finish() override {
    if (finished_) return;
    finished_ = true;
    output_->Append(kResetColours);
    output_->Flush();
    if (terminal_) {
      g_finished = 1;
      g_raw_wanted = 0;
      RestoreMode();
    }
  }

  void WriteReport(std::ostream& errors, std::string_view report) override {
    // On the terminal of the screen the report starts at column 1 of a
    // line of its own.
    if (terminal_ && ::isatty(STDERR_FILENO) && mid_row_ && output_is_tty_) {
      output_->Append("\n");
      output_->Flush();
      mid_row_ = false;
    }
    Console::WriteReport(errors, report);
  }

 private:
  // The size of the terminal on standard output, when it is one; otherwise
  // the size given.
  void QuerySize() {
    winsize size{};
    if (output_is_tty_ && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0 && size.ws_row > 0) {
      columns_ = size.ws_col;
      rows_ = size.ws_row;
    }
  }

  std::unique_ptr<BufferedOutput> output_;
  std::unique_ptr<ByteSource> source_;
  KeyDecoder decoder_;
  int columns_;
  int rows_;
  bool terminal_;
  bool output_is_tty_;
  bool finished_ = false;
  // The cursor may stand after column 1: text was written on its row, or it
  // was moved there, since the last line end or move to column 1.
  bool mid_row_ = false;
};

}  // namespace

void Console::WriteReport(std::ostream& errors, std::string_view report) {
  errors << report;
  errors.flush();
}

std::unique_ptr<Console> MakeTerminalConsole() {
  const bool input_is_tty = ::isatty(STDIN_FILENO);
  // The console is made before the terminal changes: memory that runs out
  // here leaves the terminal as it was.
  auto console = std::make_unique<StreamConsole>(
      std::make_unique<FdOutput>(), std::make_unique<FdSource>(),
      input_is_tty ? KeyMode::kTerminal : KeyMode::kPipe, kDefaultColumns,
      kDefaultRows, /*terminal=*/true);
  InstallSignalHandlers();
  if (input_is_tty) EnterRawMode();
  return console;
}

std::unique_ptr<Console> MakeStreamConsole(std::ostream& out, std::istream& in,
                                           KeyMode mode, int columns, int rows) {
  return std::make_unique<StreamConsole>(
      std::make_unique<StreamOutput>(out), std::make_unique<StreamSource>(in),
      mode, columns, rows, /*terminal=*/false);
}

}  // namespace helpbuild
