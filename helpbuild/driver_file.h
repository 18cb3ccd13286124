// The driver file <name>.drv: the format, prompt, help and data file names,
// the six driver counts and up to 20 free lines; read at the start of a run
// and rewritten at its normal end.
#ifndef HELPBUILD_DRIVER_FILE_H_
#define HELPBUILD_DRIVER_FILE_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "builder_state.h"
#include "file_names.h"

namespace helpbuild {

constexpr int kDriverUnit = 24;
constexpr int kNameFieldLength = 80;        // of which 70 are significant
constexpr int kNameLabelLength = 10;        // columns 1-10 of a name line
constexpr int kDriverCountWidth = 5;
constexpr int kDriverCountCount = 6;
constexpr int kFreeLineCount = 20;
constexpr int kFreeLineLength = 80;
constexpr int kDriverLineCount = 5 + kFreeLineCount;  // 25 in the rewrite
constexpr char kNoHelpPrefix[] = "NOHELP:";

// The content of a driver file as read.
struct DriverRecord {
  // 80-character name fields: columns 11-80 of lines 1, 2, 3 and 5, then
  // ten blanks. The help file name is taken after the "NOHELP:" removal.
  std::string format_name;
  std::string prompt_name;
  std::string help_name;
  std::string data_name;
  // Line 4 as far as it could be read; the counts not read keep their start
  // values (1, 1, 1, 0, 0, 0).
  DriverCounts counts;
  // Lines 6-25, 80 characters each, blank where the file had fewer lines.
  std::array<std::string, kFreeLineCount> free_lines;
  // The driver file as read (a regular file): the rewrite goes ahead only
  // while it is still in this state.
  std::optional<FileState> state;
};

// Reads the driver file `name` (unit 24). Lines after the 25th are not read.
// Throws FailureReport on an end of file in lines 1-5. A count of line 4
// that is no integer ends the reading of that line:
//   "    3    7    9" -> counts 3, 7, 9, 0, 0, 0
//   "    3  x 7    9" -> counts 3, 1, 1, 0, 0, 0
DriverRecord ReadDriverFile(const std::string& name);

// The help file name field of line 3 without a leading "NOHELP:" (columns
// 11-17 exactly, upper case): the 73 characters after it, blank-padded to 80.
//   "NOHELP:x.hlp   ..." -> "x.hlp   ..."
std::string WithoutNoHelp(const std::string& help_field);

// A name field as it is used for opening and for the existence test: when
// it holds neither "/" nor ":", a NUL character replaces its first blank.
//   "a b.fmt   " -> "a\0b.fmt   "     "dir/a b.fmt   " -> unchanged
std::string TerminatedName(std::string field);

// The 25 lines of the rewritten driver file, without line ends: the labelled
// names (90 characters), the counts each right-justified in 5 columns
// ("*****" when a count does not fit), and the 20 free lines.
//   counts 3, 1, 12, 0, 0, 1 -> "    3    1   12    0    0    1"
std::vector<std::string> DriverFileLines(const DriverRecord& record,
                                         const DriverCounts& counts);

}  // namespace helpbuild

#endif  // HELPBUILD_DRIVER_FILE_H_
