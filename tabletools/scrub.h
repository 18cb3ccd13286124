// The cell cleaning tool: copies a table with unusable cells replaced.
#ifndef TABLETOOLS_SCRUB_H_
#define TABLETOOLS_SCRUB_H_

#include <cstdint>
#include <ostream>
#include <string>

#include "cell_number.h"
#include "cell_row.h"

namespace tabletools {

// The cell that replaces an unusable one: 11 characters for field 1, the
// first 10 for the others.
constexpr char kPlaceholderCell[] = "      0.00 ";
static_assert(sizeof kPlaceholderCell - 1 == kFirstFieldWidth);

// Values outside [kLowerBound, kUpperBound] are replaced (from field 3 on).
constexpr float kLowerBound = -100000.0f;
constexpr float kUpperBound = 1000000.0f;

constexpr int kScrubInputUnit = 21;
constexpr int kScrubOutputUnit = 22;

struct ScrubCounts {
  int64_t text_cells = 0;   // cells holding "*", "N" or "n"
  int64_t range_cells = 0;  // cells 3 to 62 outside the bounds
};

// Cleans one row in place: every field holding "*", "N" or "n" becomes the
// placeholder (text test, all 62 fields), then every field 3 to 62 whose
// number lies outside the bounds (range test; a bound itself is kept).
// Adds the replaced cells to `counts`. Stops at the first field that does not
// read as a number and says which (field 0 when the row was cleaned); the row is then only partly cleaned.
//   "  ab*" in field 1           -> "      0.00 ", text count + 1
//   "1.5E+07" in field 3         -> "      0.00", range count + 1
//   "-100000.00" in field 5      -> kept
//   "abc" in field 2             -> kept (fields 1 and 2 are not numbers)
//   "abc" in field 3             -> stop at field 3, invalid character
FieldStop ScrubRow(CellRow* row, ScrubCounts* counts);

// One run of scrub_cells with the joined arguments: writes console lines to
// `out` and a failure report to `err`, and returns the exit status.
int RunScrubCells(const std::string& joined_args, std::ostream& out, std::ostream& err);
// The same as main runs it, with the program's arguments: sets memory aside
// for the out-of-memory report first (SetMemoryAsideForReport), and joins
// the arguments within the run, so that memory running out anywhere ends in
// that report.
int RunScrubCells(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace tabletools

#endif  // TABLETOOLS_SCRUB_H_
