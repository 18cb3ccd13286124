// The failure report that ends a table tool's run.
#ifndef TABLETOOLS_FAILURE_REPORT_H_
#define TABLETOOLS_FAILURE_REPORT_H_

#include <new>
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

// Ends a run whose memory ran out: flushes `out`, prints the fatal report
//   Fatal (16): <memory_message>
//   Trace:
//     MAIN__
// without taking memory, and returns its level.
int EndOutOfMemory(const char* memory_message, std::ostream& out, std::ostream& err);

// Ends a run on `report`: flushes `out`, prints the report with the main
// routine added to its trace, and returns its level; memory running out
// while the report is made ends as EndOutOfMemory does.
int EndOnFailure(FailureReport* report, const char* memory_message, std::ostream& out,
                 std::ostream& err);

// Runs a tool's main routine `body`, which returns the exit status. A
// failure report it throws ends the run as EndOnFailure does, memory running
// out as EndOutOfMemory does. Nothing here takes memory before `body` runs.
template <typename Body>
int RunMainRoutine(const char* memory_message, std::ostream& out, std::ostream& err,
                   Body&& body) {
  try {
    return body();
  } catch (FailureReport& report) {
    return EndOnFailure(&report, memory_message, out, err);
  } catch (const std::bad_alloc&) {
    return EndOutOfMemory(memory_message, out, err);
  }
}

// Sets a block of memory aside for the end of a run whose memory runs out:
// the first allocation that finds no memory gives the block back and fails,
// so that the exception that carries the failure, and the report, find
// room also where the C++ runtime could not set up its own room for
// exceptions (a memory limit met as the program starts). False when not even
// the block can be had. Called once, as the run starts.
bool SetMemoryAsideForReport();

}  // namespace tabletools

#endif  // TABLETOOLS_FAILURE_REPORT_H_
