// The peak record selection tool: one run of pick_peak_rows.
#ifndef TABLETOOLS_PEAK_RUN_H_
#define TABLETOOLS_PEAK_RUN_H_

#include <ostream>
#include <string>

#include "cell_row.h"
#include "peak_select.h"

namespace tabletools {

constexpr int kSourceTables = 12;  // directories 1 to 12; table 12 is the base
constexpr int kMaxFileUnit = 33;   // source k is read on unit 20 + k
constexpr int kMaxFieldWidth = 12;
constexpr int kMaxFieldDecimals = 2;
constexpr int kMaxRowWidth = kRowValues * kMaxFieldWidth;  // 744
static_assert(kMaxRowWidth == 744);

// Reads the 62 fields of a cell row as numbers into values[0..62). Returns
// false when a field is no number or out of range.
//   a row of blanks -> 62 zeros
bool ReadRowValues(const CellRow& row, float* values);
// The same for fields first to last only, into values[first-1 .. last-1].
bool ReadRowValues(const CellRow& row, int first, int last, float* values);

// Renders one maximum row: 62 fields of 12 columns, 2 decimals, then CR LF.
// REQUIRES: out has room for kMaxRowWidth + 2 characters.
void FormatMaxRow(const float* values, char* out);

// One run of pick_peak_rows with the joined arguments, in the working
// directory that holds the source directories 1 to 12: writes console lines
// to `out` and a failure report to `err`, and returns the exit status.
int RunPickPeakRows(const std::string& joined_args, std::ostream& out, std::ostream& err);

}  // namespace tabletools

#endif  // TABLETOOLS_PEAK_RUN_H_
