// The failure report: the one way a run of the weather program ends abnormally.
#ifndef WEATHER_FAILURE_REPORT_H_
#define WEATHER_FAILURE_REPORT_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace weather {

// Failure numbers. The exit status of a failed run is the number (its low
// 8 bits).
constexpr int kOpenFailure = 30;        // a file cannot be created or read
constexpr int kWriteFailure = 38;       // a record cannot be written
constexpr int kReadFailure = 39;        // error during read
constexpr int kEndOfFile = 24;          // end of file during read
constexpr int kConversionError = 64;    // input conversion error
// A value that cannot be had: a mean without any value to average (a month
// without a record year holding both temperatures, no complete .WTD or .PCP
// record), or a computed result that is not a number (floating invalid).
constexpr int kNoValue = 65;
constexpr int kFloatOverflow = 72;      // a stored result beyond the float range
constexpr int kRainNotReached = 99;     // rain regeneration cannot pass 0.01
constexpr int kTooManyRecords = 161;    // more than 150 records
// Memory cannot be had: an input too large to hold, or a run that ran out
// of memory anywhere (a std::bad_alloc).
constexpr int kOutOfMemory = 41;

// `text` as a report shows it, so that no byte from a file or a file name
// drives the terminal that reads the report (now or from a log later): each
// control byte 0x00-0x1F and 0x7F, each C1 control in UTF-8 (C2 80 to C2 9F)
// and each byte 0x80-0x9F outside a well-formed UTF-8 character (a control
// on an 8-bit terminal) becomes one "?". Other bytes, well-formed UTF-8
// text included, stay as they are.
//   VisibleText("\x1b[?1049h.EXT") -> "?[?1049h.EXT"
//   VisibleText("A\x9b2J") -> "A?2J";  VisibleText("\xc2\x9b2J") -> "?2J"
//   VisibleText("M\xc3\xbcnster") stays (UTF-8 for "M\u00fcnster")
std::string VisibleText(std::string_view text);

// A fatal failure. Thrown where it happens; each routine it passes through
// adds its name to the trace; the run function prints it and returns
// ExitStatus().
class Failure {
 public:
  Failure(int number, std::string text)
      : number_(number), text_(std::move(text)) {}

  // A failure of the file open under `unit` whose absolute path is `path`:
  //   FileFailure(24, "end of file during read", 16, "/d/ST.EXT").Line()
  //     -> "Error (24): end of file during read, unit 16, file /d/ST.EXT"
  static Failure File(int number, std::string_view text, int unit,
                      std::string_view path);
  // The failure of a run that ran out of memory, its trace starting at
  // `routine`:
  //   OutOfMemory("BSIM").Line() -> "Error (41): out of memory"
  // Throws std::bad_alloc when even the report cannot be had.
  static Failure OutOfMemory(std::string_view routine);

  // Appends a routine to the trace (call it innermost first).
  void AddRoutine(std::string_view routine) { trace_.emplace_back(routine); }

  int number() const { return number_; }
  const std::vector<std::string>& trace() const { return trace_; }
  // The report line without line end, its text shown by VisibleText.
  std::string Line() const;
  // Writes the report line and the trace, one routine per line.
  void Print(std::ostream& err) const;
  int ExitStatus() const { return number_ & 0xFF; }

 private:
  int number_;
  std::string text_;
  std::vector<std::string> trace_;
};

}  // namespace weather

#endif  // WEATHER_FAILURE_REPORT_H_
