// Reading the twelve source tables of pick_peak_rows and selecting the peak
// row of every base row.
#ifndef TABLETOOLS_PEAK_TABLES_H_
#define TABLETOOLS_PEAK_TABLES_H_

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "cell_row.h"
#include "file_system.h"
#include "peak_select.h"

namespace tabletools {

constexpr int kSourceTables = 12;  // directories 1 to 12; table 12 is the base

// Reads fields first to last of a row as numbers into values[first-1 ..
// last-1], stopping at the first field that is no number or out of range.
//   a row of blanks, fields 1 to 62 -> 62 zeros, field 0 (all read)
//   "1.2.3" in field 40            -> stop at field 40, invalid character
FieldStop ReadRowValues(const CellRow& row, int first, int last, float* values);
// The same with the row's classes already found (ClassifyRow).
FieldStop ReadRowValues(const CellRow& row, const RowClasses& classes, int first, int last,
                        float* values);

// The stop ReadRowValues would give for fields first to last, found without
// converting the values.
FieldStop CheckRowValues(const CellRow& row, const RowClasses& classes, int first, int last);

// Runs the first `count` jobs (all by default), each on a thread of its own
// when one can be started (threads and memory allow) and else in the calling
// thread; returns when all are done. A job must not throw.
void RunJobs(const std::vector<std::function<void()>>& jobs, size_t count = SIZE_MAX);

// How the sources are read.
enum class SourceReading {
  kParallel,    // one thread per table where the sources allow it
  kSequential,  // the base table, then tables 11 down to 1, in the calling thread
};

// Reads the twelve open sources (index 0 is table 1, index 11 the base
// table) and leaves in *base the base rows, in file order, each with values
// 3 to 62 of its peak row (see PeakSelector for the rule). The result does
// not depend on `reading`.
//
// A table that fails to read (a field that is no number or out of range, a
// read error) ends the selection: the failure report of the first fault in
// the order table 1 to table 12, each in file order, is thrown, whatever
// order the tables were read in. Throws std::bad_alloc when memory runs out.
//
// In parallel every table is read on a thread of its own, each non-base table
// keeping its best row per key (TablePeaks); the winners of the base keys are
// then read again from their files; a row that, read again, no longer holds
// the key and the peak it was chosen by (the file changed during the run)
// throws the read error of its table. That needs sources that can be read at
// any offset: when one cannot (a pipe), the tables are read sequentially, in
// the calling thread, the base table first and then tables 11 down to 1
// against its keys. A table for which no thread can be started is read in
// the calling thread.
void SelectFromSources(const std::array<InputFile*, kSourceTables>& sources, RowStore* base,
                       SourceReading reading = SourceReading::kParallel);

}  // namespace tabletools

#endif  // TABLETOOLS_PEAK_TABLES_H_
