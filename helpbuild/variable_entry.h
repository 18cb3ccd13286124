// One variable entry of the format file (variable line, help lines, numbers
// line) and the line-level rules of the reader: directives, the dash rule,
// the subscript of a repeat pass and the numbers line.
#ifndef HELPBUILD_VARIABLE_ENTRY_H_
#define HELPBUILD_VARIABLE_ENTRY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace helpbuild {

constexpr int kLineLength = 80;      // every format-file read takes 80 columns
constexpr int kMaxHelpLines = 500;   // help lines read per entry, "EOD" included
constexpr int kRealDecimals = 3;     // implied decimals of the real fields

// The ten fields of a numbers line, in columns 1-8, 9-16 (reals) and eight
// integer fields of 4 columns from column 17 on.
struct NumbersLine {
  float real_min = 0.0f;
  float real_max = 0.0f;
  int32_t int_min = 0;
  int32_t int_max = 0;
  int32_t conversion_code = 0;
  int32_t screen_line = 0;
  int32_t screen_column = 0;
  int32_t field_length = 0;
  int32_t format_code = 0;
  int32_t zero_option = 0;
};

constexpr int kRealFieldWidth = 8;
constexpr int kIntegerFieldWidth = 4;
constexpr int kNumbersLineWidth = 2 * kRealFieldWidth + 8 * kIntegerFieldWidth;
static_assert(kNumbersLineWidth == 48);

// A variable entry as the reader hands it on.
struct VariableEntry {
  std::string variable_line;  // 80 characters, after the dash rule and subscript
  std::string raw_line;       // 80 characters, the variable line as read
  // The help lines read, 80 characters each: up to and including the "EOD"
  // line, or kMaxHelpLines lines without one.
  std::vector<std::string> help_lines;
  NumbersLine numbers;
};

// What a line that a read does not skip is, by its leading columns.
enum class LineKind { kTimeDate, kRepeat, kLoop, kOther };

// `line` padded with blanks (or cut) to 80 characters.
std::string Line80(std::string_view line);

// Recognises "#TIMEDATE" (columns 1-9), "#REPEAT" (1-7) and "#LOOP" (1-5),
// upper case, whatever follows.
//   "#REPEATS 3" -> kRepeat    "#repeat 3" -> kOther    "#LOOPED" -> kLoop
LineKind KindOf(std::string_view line80);

// All 80 columns blank.
bool IsBlankLine(std::string_view line80);

// "EOD" in columns 1-3 and blanks after it.
//   "EOD   " -> true    " EOD" -> false    "eod" -> false
bool IsEodLine(std::string_view line80);

// The dash rule on an 80-character variable line: the text from the first "-"
// moves to column 16 (64 characters of it, column 80 blank), the columns it
// left become blanks, and columns 1 to the dash's old column lose their
// capitals. A line without "-" stays as it is.
//   "TMAX -Max temp" -> "tmax           -Max temp"   ("-" in column 16)
void ApplyDashRule(std::string& line80);

// The subscript of a variable inside a repeat block: at level 2 "(n)" with n
// the pass number of level 2, deeper "(i,j)" with i the pass number of the
// enclosing level and j that of the current level. Empty when a number has
// too many digits (n or j above 9999, i above 999).
//   Subscript(2, 0, 3) -> "(3)"    Subscript(3, 7, 1200) -> "(7,1200)"
std::string Subscript(int32_t repeat_level, int32_t outer_pass,
                      int32_t pass);

// Writes `subscript` over the variable line from the first blank or "(" of
// columns 1-8; nothing when there is none there.
//   "TEMP(1)   " with "(3)" -> "TEMP(3)   "
void WriteSubscript(std::string& line80, std::string_view subscript);

// Reads the ten fields of a numbers line. Returns false when a field is no
// number.
bool ReadNumbersLine(std::string_view line80, NumbersLine& numbers);

// Reads columns 10-13 and 14-17 of a "#TIMEDATE" line as two integer fields.
// Returns false when one is no number.
//   "#TIMEDATE1200 930" -> 1200, 930     "#TIMEDATE 1200" -> 120, 0
bool ReadTimeDate(std::string_view line80, int32_t& first, int32_t& second);

}  // namespace helpbuild

#endif  // HELPBUILD_VARIABLE_ENTRY_H_
