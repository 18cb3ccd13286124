// The failure report that ends a table tool's run.
#ifndef TABLETOOLS_FAILURE_REPORT_H_
#define TABLETOOLS_FAILURE_REPORT_H_

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tabletools {

// Failure levels; a run that ends on a failure exits with its level.
constexpr int kLevelWarning = 4;   // invalid character in a number
constexpr int kLevelError = 8;     // malformed name, number out of range,
                                   // vanished input, directory as a file
constexpr int kLevelSerious = 12;  // file that cannot be opened or created,
                                   // read or write error
constexpr int kLevelFatal = 16;    // not enough memory

// Thrown where a failure happens and caught by the tool's run function,
// which prints it and returns its level as the exit status.
struct FailureReport {
  int level = kLevelError;
  // One line, lower case but for keywords and the first letter, e.g.
  //   "Directory opened as a file in OPEN, unit 21, file /data/run/x.dat"
  std::string message;
  // Further lines printed as they stand (the record of a bad number).
  std::vector<std::string> details;
  // Active routines, innermost first; the run function adds its own name.
  std::vector<std::string> trace;
};

// The system's text for an errno value in lower case, as report texts are:
//   EACCES -> "permission denied"     ENOSPC -> "no space left on device"
std::string SystemErrorText(int err);

// "Warning", "Error", "Serious" or "Fatal" for the levels above.
const char* SeverityWord(int level);

// Text from a file, or a file name, as a report shows it, so that it cannot
// drive the terminal that shows the report or a log later read with cat:
// each byte 0x00-0x1F and 0x7F, each UTF-8 C1 control (C2 80 to C2 9F) and
// each byte 0x80-0x9F that is not part of a well-formed UTF-8 character
// (on an 8-bit terminal 0x9B opens a control sequence) becomes one "?";
// every other byte, well-formed UTF-8 included, stays.
//   "a\tb"                -> "a?b"
//   "\x1b]2;T\x07"         -> "?]2;T?"
//   "x\xc2\x9b2J"          -> "x?2J"     (a C1 control: two bytes, one "?")
//   "x\x9b2J"              -> "x?2J"     (a lone 0x9B)
//   "caf\xc3\xa9 \xc4\x9b"   -> unchanged (well-formed UTF-8)
//   "\xe2\x82"             -> "\xe2?"    (a cut character: its 0x82 alone)
std::string ShownText(std::string_view bytes);

// The column (0-based) at which ShownText(bytes) shows bytes[offset]; an
// offset at or past the end counts on from the end of the shown text.
//   ("ab\xc2\x9bcd", 4) -> 3     ("ab\xc2\x9bcd", 3) -> 2    ("ab", 5) -> 5
size_t ShownColumn(std::string_view bytes, size_t offset);

// Writes the report, its message and details as ShownText shows them:
//   Error (8): Directory opened as a file in OPEN, unit 21, file /w/x.dat
//   <details, one per line>
//   Trace:
//     OpenInputFile
//     MAIN__
void PrintFailureReport(const FailureReport& report, std::ostream& err);

// Runs a tool's main routine `body`, which returns the exit status. A
// failure report it throws, or memory running out (reported as fatal with
// `memory_message`), is printed after `out` is flushed, with the main routine
// added to the trace, and its level returned.
int RunMainRoutine(const char* memory_message, std::ostream& out,
                   std::ostream& err, const std::function<int()>& body);

}  // namespace tabletools

#endif  // TABLETOOLS_FAILURE_REPORT_H_
