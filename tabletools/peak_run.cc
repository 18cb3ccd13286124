// The peak record selection tool: one run of pick_peak_rows.
#include "peak_run.h"

#include <array>
#include <memory>

#include "cell_number.h"
#include "failure_report.h"
#include "file_system.h"
#include "fixed_field.h"
#include "tool_command_line.h"

namespace tabletools {
namespace {

constexpr char kMarker[] = "max";
constexpr char kProgram[] = "pick_peak_rows";
constexpr int kBaseTable = kSourceTables;

std::string SourceField(int k, const std::string& tail) {
  return std::to_string(k) + "\\" + tail;
}

// Reads every row of one table. Rows go to `store` when it is given, else
// each is offered to `selector`. Returns false when a row fails to read.
bool ReadTable(InputFile* file, RowStore* store, PeakSelector* selector) {
  CellRowFile rows(file);
  CellRow row;
  float values[kRowValues];
  for (;;) {
    const RowStatus status = rows.Next(&row);
    if (status == RowStatus::kEnd) return true;
    if (status == RowStatus::kReadError) return false;
    if (store != nullptr) {
      if (!ReadRowValues(row, store->Append())) {
        store->PopBack();
        return false;
      }
    } else {
      // Values 4 to 62 are converted only for a row that wins; the others
      // are only checked, since a field that is no number still counts.
      if (!ReadRowValues(row, 1, kPeakIndex + 1, values)) return false;
      const int32_t slot = selector->Contest(values);
      if (slot >= 0) {
        if (!ReadRowValues(row, kPeakIndex + 2, kCellFields, values)) return false;
        selector->Take(slot, values);
      } else {
        for (int k = kPeakIndex + 2; k <= kCellFields; ++k) {
          if (CheckCellNumber(Field(row, k)) != NumberStatus::kOk) return false;
        }
      }
    }
  }
}

// Reads the base table and offers the rows of tables 11 down to 1 to the
// selection. A table that fails to read makes it and every table read after
// it in the numbered order count as empty, and the base table is read last in
// that order: so any failure leaves an empty base table. That lets the base be
// read first, which the selection needs to know its keys; only the base rows
// and one best row per base key are ever held.
void SelectPeaks(std::array<std::unique_ptr<InputFile>, kSourceTables>& sources, RowStore* base) {
  if (!ReadTable(sources[kBaseTable - 1].get(), base, nullptr)) {
    base->Clear();
    return;
  }
  PeakSelector selector(base);
  for (int k = kBaseTable - 1; k >= 1; --k) {
    if (!ReadTable(sources[k - 1].get(), nullptr, &selector)) {
      base->Clear();
      return;
    }
  }
  selector.Apply();
}

size_t MakeMaxFile(const std::string& tail, const std::string& max_name) {
  std::array<std::unique_ptr<InputFile>, kSourceTables> sources;
  for (int k = 1; k <= kSourceTables; ++k) {
    const std::string field = SourceField(k, tail);
    sources[k - 1] = std::make_unique<InputFile>(
        HostPath(field.substr(0, static_cast<size_t>(NameLength(field)))), 20 + k, kLevelSerious);
  }
  OutputFile output(HostPath(max_name), kMaxFileUnit);

  RowStore base;
  SelectPeaks(sources, &base);
  for (auto& source : sources) source.reset();  // units 21 to 32, in order

  for (size_t i = 0; i < base.size(); ++i) {
    FormatMaxRow(base.Row(i), output.Reserve(kMaxRowWidth + 2));
    output.Commit(kMaxRowWidth + 2);
  }
  output.Close();
  return base.size();
}

}  // namespace

bool ReadRowValues(const CellRow& row, float* values) {
  return ReadRowValues(row, 1, kCellFields, values);
}

bool ReadRowValues(const CellRow& row, int first, int last, float* values) {
  for (int k = first; k <= last; ++k) {
    const NumberRead read = ReadCellNumber(Field(row, k));
    if (read.status != NumberStatus::kOk) return false;
    values[k - 1] = read.value;
  }
  return true;
}

void FormatMaxRow(const float* values, char* out) {
  for (int m = 0; m < kRowValues; ++m) {
    FormatFixedField(values[m], kMaxFieldWidth, kMaxFieldDecimals, out + m * kMaxFieldWidth);
  }
  out[kMaxRowWidth] = '\r';
  out[kMaxRowWidth + 1] = '\n';
}

int RunPickPeakRows(const std::string& joined_args, std::ostream& out, std::ostream& err) {
  return RunMainRoutine("Not enough memory to hold the tables", out, err, [&]() -> int {
    const std::string tail = CommandTail(joined_args);
    bool all_exist = true;
    for (int k = 1; k <= kSourceTables; ++k) {
      if (!ExistenceTest(SourceField(k, tail))) all_exist = false;
    }
    if (!all_exist) {
      WriteConsoleLine(out, InputName(tail) + " not exists in all 12 directories");
      return kExitMisuse;
    }
    if (NameLength(tail) == 0) {
      WriteUsageLines(out, kProgram);
      return kExitMisuse;
    }
    const std::string max_name = MarkedName(tail, kMarker);
    const size_t written = MakeMaxFile(tail, max_name);
    WriteConsoleLine(out, "selection of maximum records done!");
    WriteCountLine(out, static_cast<int64_t>(written), 8, " records written in " + max_name);
    out.flush();
    return 0;
  });
}

}  // namespace tabletools
