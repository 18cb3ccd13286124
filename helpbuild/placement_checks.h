// Placement of a variable on the editor's screen, the builder's status rows,
// and the eight checks of a variable with their error box.
#ifndef HELPBUILD_PLACEMENT_CHECKS_H_
#define HELPBUILD_PLACEMENT_CHECKS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "builder_state.h"
#include "format_reader.h"
#include "screen.h"
#include "variable_entry.h"

namespace helpbuild {

constexpr int32_t kLineLimit = 800;      // check 4
constexpr int32_t kFormatCodeLabel = 18; // "Automatic label"
constexpr int kStatusTextLength = 80;
constexpr int32_t kBoxTopRow = 16;
constexpr int32_t kEnterKey = 13;

// Placement, in this order: a screen column of 0 becomes 1; format code 18
// takes the raw line as its variable line, sets the label flag and moves the
// first non-label variable past `variable_number` when it equals it; inside
// an ACROSS block the pass moves right by (across counter - 1) x field length
// (on line 0 from the second pass) and wraps to column 1 of the next line,
// across counter 1, when it would pass `max_column`; last, a screen line of 0
// becomes `last_line`, a negative line L becomes last_line - L, and
// `last_line` becomes the resolved line.
//   first variable line 5, then 0 -> 5, then -2 -> 7
void PlaceVariable(VariableEntry& entry, int32_t variable_number,
                   RepeatState& repeat, int32_t max_column, int32_t& last_line,
                   DriverCounts& counts);

// The five status rows (rows 7, 9, 11, 13, 15), each an 80-character text.
//   row 7: "Variable" and the variable number in columns 9-16
//   row 11: "Line " + line (8 columns) + 10 blanks + "  Column " + column (8)
struct StatusRow {
  int32_t row;
  std::string text;
};
std::vector<StatusRow> StatusRows(const VariableEntry& entry,
                                  int32_t variable_number,
                                  const RepeatState& repeat);

// The message lines of the checks that fail, in check order (at most eight).
//   real min 2.000 > max 1.000 ->
//   "  REAL MIN RANGE        2.0000 GREATER THAN MAX        1.0000"
std::vector<std::string> CheckMessages(const NumbersLine& numbers,
                                       int32_t max_column);

// With `messages` not empty: fills message lines 0 (header) to n + 1
// (footer), draws them with BOX from row 16 as wide as the window, reads keys
// until Enter (13) and clears rows 16 to bottom - 1 in colour pair 1.
void ShowErrorBox(Screen& screen, const std::vector<std::string>& messages);

// One variable through placement, status rows, checks and error box, then
// the largest line of `counts` brought up to date.
void PlaceAndCheck(VariableEntry& entry, int32_t variable_number,
                   RepeatState& repeat, Screen& screen, int32_t& last_line,
                   DriverCounts& counts);

}  // namespace helpbuild

#endif  // HELPBUILD_PLACEMENT_CHECKS_H_
