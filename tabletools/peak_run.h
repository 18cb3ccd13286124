// The peak record selection tool: one run of pick_peak_rows.
#ifndef TABLETOOLS_PEAK_RUN_H_
#define TABLETOOLS_PEAK_RUN_H_

#include <ostream>
#include <string>

#include "cell_row.h"
#include "peak_select.h"
#include "peak_tables.h"

namespace tabletools {

constexpr int kMaxFileUnit = 33;   // source k is read on unit 20 + k
constexpr int kMaxFieldWidth = 12;
constexpr int kMaxFieldDecimals = 2;
constexpr int kMaxRowWidth = kRowValues * kMaxFieldWidth;  // 744
static_assert(kMaxRowWidth == 744);

// Renders one maximum row: 62 fields of 12 columns, 2 decimals, then CR LF.
// REQUIRES: out has room for kMaxRowWidth + 2 characters.
void FormatMaxRow(const float* values, char* out);

// One run of pick_peak_rows with the joined arguments, in the working
// directory that holds the source directories 1 to 12: writes console lines
// to `out` and a failure report to `err`, and returns the exit status.
int RunPickPeakRows(const std::string& joined_args, std::ostream& out, std::ostream& err);
// The same as main runs it, with the program's arguments: sets memory aside
// for the out-of-memory report first (SetMemoryAsideForReport), and joins
// the arguments within the run, so that memory running out anywhere ends in
// that report.
int RunPickPeakRows(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace tabletools

#endif  // TABLETOOLS_PEAK_RUN_H_
