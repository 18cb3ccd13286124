// The failure report that ends a table tool's run.
#ifndef TABLETOOLS_FAILURE_REPORT_H_
#define TABLETOOLS_FAILURE_REPORT_H_

#include <functional>
#include <ostream>
#include <string>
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

// Writes the report:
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
