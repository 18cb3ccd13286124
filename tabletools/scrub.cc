// The cell cleaning tool: copies a table with unusable cells replaced.
#include "scrub.h"

#include <bit>
#include <cstring>

#include "failure_report.h"
#include "file_system.h"
#include "tool_command_line.h"

namespace tabletools {
namespace {

constexpr char kMarker[] = "r";
constexpr char kProgram[] = "scrub_cells";
constexpr char kMemoryMessage[] = "Not enough memory";
constexpr char kLineEnd[] = "\r\n";

// The field (1-based) that holds the 0-based column.
int FieldAt(int column) { return column < kFirstFieldWidth ? 1 : (column + 9) / 10; }

void Replace(CellRow* row, int k) {
  std::memcpy(row->text + FieldOffset(k), kPlaceholderCell, static_cast<size_t>(FieldWidth(k)));
}

// Copies the input table into the cleaned file; returns the counts.
ScrubCounts CleanTable(const std::string& input_name, const std::string& output_name) {
  InputFile input(HostPath(input_name), kScrubInputUnit, kLevelError);
  const std::string output_path = HostPath(output_name);
  // Checked before the output is emptied: it may be the input by another name.
  RefuseOutputThatIsInput(output_path, kScrubOutputUnit, {&input});
  OutputFile output(output_path, kScrubOutputUnit);
  CellRowFile rows(&input);
  ScrubCounts counts;
  CellRow row;
  for (;;) {
    const RowStatus status = rows.Next(&row);
    if (status == RowStatus::kEnd) break;
    if (status == RowStatus::kReadError) throw RowReadFailure(input, rows.read_error());
    // Cleaned in a copy, so that a failure report shows the record as read.
    CellRow cleaned = row;
    const FieldStop stop = ScrubRow(&cleaned, &counts);
    if (stop.field != 0) throw NumberFailure(input, rows.record(), row, stop);
    char* dest = output.Reserve(kCellRowWidth + 2);
    std::memcpy(dest, cleaned.text, kCellRowWidth);
    std::memcpy(dest + kCellRowWidth, kLineEnd, 2);
    output.Commit(kCellRowWidth + 2);
  }
  // An input cut, written to or touched while it was read gave rows of no
  // one version: no success.
  if (input.ChangedSinceOpen()) throw FileChangedFailure(input);
  output.Close();
  return counts;
}

}  // namespace

FieldStop ScrubRow(CellRow* row, ScrubCounts* counts) {
  RowClasses classes;
  ClassifyRow(*row, &classes);
  uint64_t replaced = 0;  // bit k - 1 for field k

  // Text test. "*", "N" and "n" are neither digits, blanks nor points, so
  // only the columns of other characters are looked at.
  for (int w = 0; w < RowClasses::kWords; ++w) {
    for (uint64_t b = classes.other[w]; b != 0; b &= b - 1) {
      const int column = 64 * w + std::countr_zero(b);
      const char c = row->text[column];
      if (c != '*' && c != 'N' && c != 'n') continue;
      const int k = FieldAt(column);
      if ((replaced >> (k - 1)) & 1) continue;  // counted once
      Replace(row, k);
      replaced |= uint64_t{1} << (k - 1);
      ++counts->text_cells;
    }
  }

  // Range test, fields 3 to 62. A field that always reads as a number is
  // decided by the digits before its point: fewer than 6 (below 100000 in
  // magnitude) lie inside both bounds, and without a minus sign 6 (below
  // 1000000) still do. A sign or a point alone reads 0.
  for (int k = 3; k <= kCellFields; ++k) {
    if ((replaced >> (k - 1)) & 1) continue;
    const bool plain = IsPlainField(classes, k);
    if (plain || IsSignedPlainField(*row, classes, k)) {
      const uint32_t digits = FieldBits(classes.digit, k);
      const uint32_t point = FieldBits(classes.point, k);
      const bool minus =
          !plain && row->text[FieldOffset(k) + std::countr_zero(FieldBits(classes.other, k))] == '-';
      const int whole_digits = point != 0 ? std::popcount(digits & (point - 1))
                                          : std::popcount(digits) - kImpliedDecimals;
      if (whole_digits <= (minus ? 5 : 6)) continue;
    }
    const NumberRead read = ReadCellNumber(Field(*row, k));
    if (read.status != NumberStatus::kOk) return FieldStop{k, read};
    if (read.value < kLowerBound || read.value > kUpperBound) {
      Replace(row, k);
      ++counts->range_cells;
    }
  }
  return FieldStop{};
}

namespace {

// The run: console lines to `out`; a failure is thrown.
int ScrubCells(const std::string& joined_args, std::ostream& out) {
  const std::string tail = CommandTail(joined_args);
  const bool exists = ExistenceTest(tail);
  if (NameLength(tail) == 0) {
    WriteUsageLines(out, kProgram);
    return kExitMisuse;
  }
  const std::string input_name = InputName(tail);
  if (!exists) {
    WriteConsoleLine(out, ShownText(input_name) + " not exists");
    return kExitMisuse;
  }
  const ScrubCounts counts = CleanTable(input_name, MarkedName(tail, kMarker));
  WriteCountLine(out, counts.text_cells, 4, " cells contain characters replaced with 0.00");
  WriteCountLine(out, counts.range_cells, 4,
                 " cell values < -100.000 and > 1.000.000 replaced with 0.00");
  FinishConsoleOutput(out);
  return 0;
}

}  // namespace

int RunScrubCells(const std::string& joined_args, std::ostream& out, std::ostream& err) {
  return RunMainRoutine(kMemoryMessage, out, err, [&] { return ScrubCells(joined_args, out); });
}

int RunScrubCells(int argc, char** argv, std::ostream& out, std::ostream& err) {
  if (!SetMemoryAsideForReport()) return EndOutOfMemory(kMemoryMessage, out, err);
  return RunMainRoutine(kMemoryMessage, out, err,
                        [&] { return ScrubCells(JoinArgs(argc, argv), out); });
}

}  // namespace tabletools
