// Reading the twelve source tables of pick_peak_rows and selecting the peak
// row of every base row.
#include "peak_tables.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "cell_number.h"

namespace tabletools {
namespace {

constexpr int kBaseTable = kSourceTables;
// Most keys a table's best-row index makes room for before it is read.
constexpr int64_t kReserveRowsCap = int64_t{1} << 17;

// What reading one table came to; filled by the thread that reads it.
struct TableOutcome {
  bool failed = false;
  FailureReport fault;
  bool out_of_memory = false;

  void Fail(FailureReport report) {
    failed = true;
    fault = std::move(report);
  }
};

// Throws what the outcomes hold: running out of memory first, then the fault
// of the lowest-numbered table (each table stops at its first fault, so that
// is the first fault in the order tables 1 to 12, each in file order).
void ThrowFirstFault(const std::array<TableOutcome, kSourceTables>& outcomes) {
  for (const TableOutcome& o : outcomes) {
    if (o.out_of_memory) throw std::bad_alloc();
  }
  for (const TableOutcome& o : outcomes) {
    if (o.failed) throw o.fault;
  }
}

std::function<void()> Guarded(TableOutcome* outcome, std::function<void()> body) {
  return [outcome, body = std::move(body)] {
    try {
      body();
    } catch (const std::bad_alloc&) {
      outcome->out_of_memory = true;
    }
  };
}

// Reads every row of a table: values 1 to 3 are read and handed with the row
// to `offer(row, classes, rows, values)`, which checks or reads values 4 to
// 62 and gives the stop of the row; a field that is no number ends the
// table's reading wherever it stands.
template <typename Offer>
void ScanTable(InputFile* file, TableOutcome* outcome, Offer offer) {
  CellRowFile rows(file);
  CellRow row;
  float values[kRowValues];
  for (;;) {
    const RowStatus status = rows.Next(&row);
    if (status == RowStatus::kEnd) return;
    if (status == RowStatus::kReadError)
      return outcome->Fail(RowReadFailure(*file, rows.read_error()));
    RowClasses classes;
    ClassifyRow(row, &classes);
    FieldStop stop = ReadRowValues(row, classes, 1, kPeakIndex + 1, values);
    if (stop.field == 0) stop = offer(row, classes, rows, values);
    if (stop.field != 0) return outcome->Fail(NumberFailure(*file, rows.record(), row, stop));
  }
}

// Reads every row of the base table with all its values into *base.
void ReadBase(InputFile* file, RowStore* base, TableOutcome* outcome) {
  ScanTable(file, outcome,
            [&](const CellRow& row, const RowClasses& classes, const CellRowFile&,
                float* values) {
              float* held = base->Append();
              std::memcpy(held, values, sizeof(float) * (kPeakIndex + 1));
              const FieldStop stop =
                  ReadRowValues(row, classes, kPeakIndex + 2, kCellFields, held);
              if (stop.field != 0) base->PopBack();
              return stop;
            });
}

// Reads every row of the base table as the other tables are read: values 1
// to 3 go to *base, values 4 to 62 are only checked, and where each row
// begins goes to *where, so that its values can be filled in later from the
// row itself or from the row that wins over it.
void ScanBase(InputFile* file, RowStore* base, std::vector<TablePeaks::Entry>* where,
              TableOutcome* outcome) {
  ScanTable(
      file, outcome,
      [&](const CellRow& row, const RowClasses& classes, const CellRowFile& rows, float* values) {
        const FieldStop stop = CheckRowValues(row, classes, kPeakIndex + 2, kCellFields);
        if (stop.field == 0) {
          std::memcpy(base->Append(), values, sizeof(float) * (kPeakIndex + 1));
          where->push_back(
              TablePeaks::Entry{0, values[kPeakIndex], rows.row_offset(), rows.record()});
        }
        return stop;
      });
}

// The tables one after another: the base first, so that its keys are known,
// then tables 11 down to 1, each row contesting the best row of its key and
// converted whole only when it wins. After a fault the remaining tables are
// only checked: a lower-numbered table may hold a fault that comes first.
void SelectSequentially(const std::array<InputFile*, kSourceTables>& sources, RowStore* base,
                        std::array<TableOutcome, kSourceTables>* outcomes) {
  ReadBase(sources[kBaseTable - 1], base, &(*outcomes)[kBaseTable - 1]);
  bool good = !(*outcomes)[kBaseTable - 1].failed;
  std::unique_ptr<PeakSelector> selector;
  if (good) selector = std::make_unique<PeakSelector>(base);
  for (int k = kBaseTable - 1; k >= 1; --k) {
    ScanTable(sources[k - 1], &(*outcomes)[k - 1],
              [&](const CellRow& row, const RowClasses& classes, const CellRowFile&,
                  float* values) {
                const int32_t slot = good ? selector->Contest(values) : -1;
                if (slot < 0) return CheckRowValues(row, classes, kPeakIndex + 2, kCellFields);
                const FieldStop stop =
                    ReadRowValues(row, classes, kPeakIndex + 2, kCellFields, values);
                if (stop.field == 0) selector->Take(slot, values);
                return stop;
              });
    if ((*outcomes)[k - 1].failed) good = false;
  }
  ThrowFirstFault(*outcomes);
  selector->Apply();
}

// Whether a row read again holds, bit for bit, what it was chosen by: a
// base row that keeps its own values (`own`) its values 1 to 3 as first
// read, a row that won the key and the peak it won with.
bool HoldsWhatWasRead(const float* read, const TablePeaks::Entry& entry, const float* own) {
  if (own != nullptr) return std::memcmp(read, own, sizeof(float) * (kPeakIndex + 1)) == 0;
  uint64_t key;
  return RowKey(read, &key) && key == entry.key &&
         std::bit_cast<uint32_t>(read[kPeakIndex]) == std::bit_cast<uint32_t>(entry.peak);
}

// Reads the row of `entry` again and gives base row `values` its values 3
// to 62; `own_row` when the row is the base row itself. A row that is no
// longer what was read (the file changed during the run) fails the table.
void TakeWinner(InputFile* file, const TablePeaks::Entry& entry, bool own_row, float* values,
                TableOutcome* outcome) {
  CellRow row;
  errno = 0;
  if (!ReadRowAt(*file, entry.offset, &row)) {
    if (errno != 0) return outcome->Fail(RowReadFailure(*file, errno));
    return outcome->Fail(RowChangedFailure(*file, entry.record));  // no line any more
  }
  float read[kRowValues];
  const FieldStop stop = ReadRowValues(row, 1, kCellFields, read);
  if (stop.field != 0) return outcome->Fail(NumberFailure(*file, entry.record, row, stop));
  if (!HoldsWhatWasRead(read, entry, own_row ? values : nullptr)) {
    return outcome->Fail(RowChangedFailure(*file, entry.record));
  }
  std::memcpy(values + kKeyValues, read + kKeyValues, sizeof(float) * kCarriedValues);
}

void SelectInParallel(const std::array<InputFile*, kSourceTables>& sources, RowStore* base,
                      std::array<TableOutcome, kSourceTables>* outcomes) {
  std::array<TablePeaks, kSourceTables - 1> peaks;
  std::vector<TablePeaks::Entry> base_rows;
  std::vector<std::function<void()>> jobs;
  jobs.push_back(Guarded(&(*outcomes)[kBaseTable - 1], [&] {
    ScanBase(sources[kBaseTable - 1], base, &base_rows, &(*outcomes)[kBaseTable - 1]);
  }));
  for (int k = 1; k < kBaseTable; ++k) {
    TableOutcome* outcome = &(*outcomes)[k - 1];
    jobs.push_back(Guarded(outcome, [&sources, &peaks, outcome, k] {
      // A full cell row with its line end takes 623 bytes. The guess is
      // capped, so that a long table of few keys holds no more than it needs.
      const int64_t rows = sources[k - 1]->size() / (kCellRowWidth + 2);
      peaks[k - 1].Reserve(static_cast<size_t>(std::min<int64_t>(rows, kReserveRowsCap)));
      ScanTable(sources[k - 1], outcome,
                [&](const CellRow& row, const RowClasses& classes, const CellRowFile& rows,
                    float* values) {
                  const FieldStop stop =
                      CheckRowValues(row, classes, kPeakIndex + 2, kCellFields);
                  if (stop.field == 0) peaks[k - 1].Offer(values, rows.row_offset(), rows.record());
                  return stop;
                });
    }));
  }
  RunJobs(jobs);
  ThrowFirstFault(*outcomes);

  // The winner of each base key over tables 11 down to 1: a lower table's
  // row takes over only with a strictly larger peak, so on a tie the row
  // that the base row would meet first keeps it.
  const PeakSelector keys(base, /*hold_best_rows=*/false);
  std::vector<const TablePeaks::Entry*> best(static_cast<size_t>(keys.slots()), nullptr);
  std::vector<int8_t> winner(best.size(), 0);
  for (int32_t slot = 0; slot < keys.slots(); ++slot) {
    const uint64_t key = keys.slot_key(slot);
    for (int k = kBaseTable - 1; k >= 1; --k) {
      const TablePeaks::Entry* e = peaks[k - 1].Find(key);
      if (e != nullptr && (best[slot] == nullptr || best[slot]->peak < e->peak)) {
        best[slot] = e;
        winner[slot] = static_cast<int8_t>(k);
      }
    }
  }
  // Each base row whose own peak is smaller takes its winner's values, the
  // others keep their own: values 3 to 62 are read again from the row that
  // holds them, one job per table.
  std::vector<std::vector<std::pair<size_t, const TablePeaks::Entry*>>> won(kBaseTable);
  for (size_t i = 0; i < base->size(); ++i) {
    const int32_t slot = keys.base_slot(i);
    if (slot >= 0 && best[slot] != nullptr && base->Row(i)[kPeakIndex] < best[slot]->peak) {
      won[winner[slot] - 1].emplace_back(i, best[slot]);
    } else {
      won[kBaseTable - 1].emplace_back(i, &base_rows[i]);
    }
  }
  jobs.clear();
  for (int k = 1; k <= kBaseTable; ++k) {
    if (won[k - 1].empty()) continue;
    TableOutcome* outcome = &(*outcomes)[k - 1];
    jobs.push_back(Guarded(outcome, [&, outcome, k] {
      for (const auto& [i, entry] : won[k - 1]) {
        TakeWinner(sources[k - 1], *entry, k == kBaseTable, base->Row(i), outcome);
        if (outcome->failed) return;
      }
    }));
  }
  RunJobs(jobs);
  ThrowFirstFault(*outcomes);
}

}  // namespace

void RunJobs(const std::vector<std::function<void()>>& jobs, size_t count) {
  count = std::min(count, jobs.size());
  std::vector<std::thread> running;
  try {
    running.reserve(count);
  } catch (const std::bad_alloc&) {
    // No room to keep threads: every job runs here.
  }
  for (size_t i = 0; i < count; ++i) {
    if (running.size() < running.capacity()) {
      try {
        running.emplace_back(jobs[i]);
        continue;
      } catch (const std::system_error&) {
      } catch (const std::bad_alloc&) {
      }
    }
    jobs[i]();  // no thread to be had: the job runs here
  }
  for (std::thread& t : running) t.join();
}

namespace {

// The fields that are not plain, bit k - 1 for field k; unrolled, so that
// every field's columns are constants.
template <int... kIndex>
uint64_t UnplainFields(const RowClasses& classes, std::integer_sequence<int, kIndex...>) {
  return ((uint64_t{!IsPlainField(classes, kIndex + 1)} << kIndex) | ...);
}

}  // namespace

FieldStop ReadRowValues(const CellRow& row, const RowClasses& classes, int first, int last,
                        float* values) {
  for (int k = first; k <= last; ++k) {
    if (IsPlainField(classes, k)) {
      values[k - 1] = ReadPlainCellNumber(Field(row, k), FieldBits(classes.digit, k),
                                          FieldBits(classes.point, k));
      continue;
    }
    const NumberRead read = ReadCellNumber(Field(row, k));
    if (read.status != NumberStatus::kOk) return FieldStop{k, read};
    values[k - 1] = read.value;
  }
  return FieldStop{};
}

FieldStop CheckRowValues(const CellRow& row, const RowClasses& classes, int first, int last) {
  // Fields first to last that are not plain, in order.
  uint64_t todo = UnplainFields(classes, std::make_integer_sequence<int, kCellFields>());
  todo &= ~((uint64_t{1} << (first - 1)) - 1) & ((uint64_t{1} << last) - 1);
  for (; todo != 0; todo &= todo - 1) {
    const int k = std::countr_zero(todo) + 1;
    if (IsSignedPlainField(row, classes, k)) continue;
    if (CheckCellNumber(Field(row, k)) != NumberStatus::kOk) {
      return FieldStop{k, ReadCellNumber(Field(row, k))};
    }
  }
  return FieldStop{};
}

FieldStop ReadRowValues(const CellRow& row, int first, int last, float* values) {
  RowClasses classes;
  ClassifyRow(row, &classes);
  return ReadRowValues(row, classes, first, last, values);
}

void SelectFromSources(const std::array<InputFile*, kSourceTables>& sources, RowStore* base,
                       SourceReading reading) {
  std::array<TableOutcome, kSourceTables> outcomes;
  bool seekable = true;
  for (const InputFile* f : sources) seekable = seekable && f->seekable();
  if (reading == SourceReading::kParallel && seekable) {
    SelectInParallel(sources, base, &outcomes);
  } else {
    SelectSequentially(sources, base, &outcomes);
  }
}

}  // namespace tabletools
