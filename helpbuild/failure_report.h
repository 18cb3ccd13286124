// The failure report that ends a builder run: one line on standard error
// and the trace of the active routines; the exit status is its number.
#ifndef HELPBUILD_FAILURE_REPORT_H_
#define HELPBUILD_FAILURE_REPORT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace helpbuild {

// Failure numbers, the exit status of a run that ends with the report.
constexpr int kOpenFailure = 9;             // file not found or not creatable
constexpr int kEndOfFileDuringRead = 24;
constexpr int kWriteFailure = 38;           // error during write
constexpr int kReadFailure = 39;            // error during read
constexpr int kOutOfMemory = 41;            // insufficient virtual memory
constexpr int kInputConversionError = 64;
// A repeat block outside the format-file reader's table: the repeat level has
// room for ten levels, and a pass count must reach 1 for its block to close.
constexpr int kRepeatBlockFault = 161;

// Thrown where the failure happens, caught by the run, which prints Text()
// on standard error and returns number() as the exit status.
class FailureReport {
 public:
  // A failure without a file:  "Error (N): <text>".
  FailureReport(int number, std::string text, std::vector<std::string> trace);
  // A file failure: "Error (N): <text>, unit U, file <absolute path>", and
  // ", line L" when `line` > 0.
  static FailureReport ForFile(int number, std::string text, int unit,
                               const std::string& path, int64_t line,
                               std::vector<std::string> trace);

  int number() const { return number_; }
  // The report line and the trace, innermost routine first, each line ended
  // by a line feed. Every line is shown as ShownText shows it, so that a
  // file name in it never controls the terminal that shows the report, now
  // or when a log of it is read later:
  //   file "f\x1b]2;T\x07.fmt" -> "..., file /dir/f?]2;T?.fmt"
  std::string Text() const;

 private:
  int number_;
  std::string line_;
  std::vector<std::string> trace_;
};

// The absolute form of `path` (relative to the current directory).
std::string AbsolutePath(const std::string& path);

}  // namespace helpbuild

#endif  // HELPBUILD_FAILURE_REPORT_H_
