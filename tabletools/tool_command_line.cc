// Command-line and console conventions shared by the two table tools.
#include "tool_command_line.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "failure_report.h"
#include "file_system.h"

namespace tabletools {

// Skips argv[0] and puts one blank before every argument after the first, even an empty one, so
// {"tool", "", "x"} gives " x". With argc of 1 the result is empty.
std::string JoinArgs(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

// NameLength, not the full size, is tested against the limit, so trailing blanks never count: 255
// characters plus three blanks passes. The error message quotes the whole trimmed name, not a cut
// one.
std::string CommandTail(std::string_view joined) {
  const int length = NameLength(joined);
  if (length > kCommandTailWidth) {
    FailureReport r;
    r.level = kLevelError;
    r.message = "Malformed file name in INQUIRE, file " +
                std::string(joined.substr(0, static_cast<size_t>(length))) + ": longer than " +
                std::to_string(kCommandTailWidth) + " characters";
    r.trace.push_back("CommandTail");
    throw r;
  }
  // Dropping the trailing blanks first, then padding, leaves exactly 255 characters however many
  // blanks the joined text ended with.
  std::string tail(joined.substr(0, static_cast<size_t>(length)));
  tail.resize(kCommandTailWidth, ' ');
  return tail;
}

// Only the space character counts as blank; a tab or other white space ends the name.
int NameLength(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : static_cast<int>(last + 1);
}

std::string InputName(std::string_view tail) {
  return std::string(tail.substr(0, static_cast<size_t>(NameLength(tail))));
}

// The dot search starts after the last separator of either kind, so a dot in a directory is
// skipped. For "run.2\\data.txt" the slash is at 5, the search starts at 6, the dot is at 10, and
// "r" goes there. No length limit applies, so the result can exceed 255.
std::string MarkedName(std::string_view tail, std::string_view marker) {
  std::string marked = InputName(tail);
  const size_t slash = marked.find_last_of("/\\");
  const size_t part = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = marked.find('.', part);
  marked.insert(dot == std::string::npos ? marked.size() : dot, marker);
  return marked;
}

// The i > 1 guard exempts a blank at index 0, the first column. A separator at the end of a short
// padded name is followed by blanks, so it is not in the last column.
bool IsMalformedName(std::string_view field) {
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '/' && field[i] != '\\') continue;
    if (i + 1 == field.size()) return true;
    if (field[i + 1] == '/') return true;
    // A blank in the first column (a quoted leading blank) does not count.
    if (i > 1 && field[i - 1] == ' ') return true;
  }
  return false;
}

// The malformed test runs on the untrimmed field before the empty check, and the report quotes the
// trimmed name.
bool ExistenceTest(std::string_view field) {
  const std::string name(field.substr(0, static_cast<size_t>(NameLength(field))));
  if (IsMalformedName(field)) {
    FailureReport r;
    r.level = kLevelError;
    r.message = "Malformed file name in INQUIRE, file " + name;
    r.trace.push_back("ExistenceTest");
    throw r;
  }
  if (name.empty()) return false;
  return PathExists(HostPath(name));
}

void WriteConsoleLine(std::ostream& out, std::string_view text) {
  out << ' ' << text << '\n';
}

// A negative count keeps its minus sign in `digits` and counts toward the width. For 10000 in
// width 4, five digits do not fit, so four asterisks are written.
void WriteCountLine(std::ostream& out, int64_t count, int width, std::string_view text) {
  std::string digits = std::to_string(count);
  if (digits.size() > static_cast<size_t>(width)) digits.assign(static_cast<size_t>(width), '*');
  out << std::string(static_cast<size_t>(width) - digits.size(), ' ') << digits << text << '\n';
}

// A descriptor counts as closed only when F_GETFD fails with EBADF. Going from 0 upward means each
// open() lands on the descriptor just tested.
void SetUpStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number, which is fd: 0 to fd - 1 are
    // open by now. Without /dev/null there is nothing better to put there.
    if (open("/dev/null", O_RDWR) < 0) break;
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

// errno is cleared before the flush, so an errno left over from earlier calls is never quoted.
// When the flush fails without setting errno, the message has no suffix.
void FinishConsoleOutput(std::ostream& out) {
  errno = 0;
  out.flush();
  if (out) return;
  const int err = errno;
  FailureReport r;
  r.level = kLevelSerious;
  r.message = "Write error in WRITE, standard output";
  if (err != 0) r.message += ": " + SystemErrorText(err);
  r.trace.push_back("WriteConsoleLine");
  throw r;
}

void WriteUsageLines(std::ostream& out, std::string_view program) {
  WriteConsoleLine(out, "program starts with parameter!");
  WriteConsoleLine(out, "call: " + std::string(program) + " <FileNname>");
}

}  // namespace tabletools
