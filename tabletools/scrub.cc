// The cell cleaning tool: copies a table with unusable cells replaced.
#include "scrub.h"

#include <cstring>

#include "failure_report.h"
#include "file_system.h"
#include "tool_command_line.h"

namespace tabletools {
namespace {

constexpr char kMarker[] = "r";
constexpr char kProgram[] = "scrub_cells";
constexpr char kLineEnd[] = "\r\n";

int FieldAt(int offset) { return offset < kFirstFieldWidth ? 1 : (offset + 9) / 10; }

void Replace(CellRow* row, int k) {
  std::memcpy(row->text + FieldOffset(k), kPlaceholderCell, static_cast<size_t>(FieldWidth(k)));
}

// Copies the input table into the cleaned file; returns the counts.
ScrubCounts CleanTable(const std::string& input_name, const std::string& output_name) {
  InputFile input(HostPath(input_name), kScrubInputUnit, kLevelError);
  OutputFile output(HostPath(output_name), kScrubOutputUnit);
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
  output.Close();
  return counts;
}

}  // namespace

FieldStop ScrubRow(CellRow* row, ScrubCounts* counts) {
  // Text test. A replaced cell holds none of the three characters, so each
  // cell is counted once whichever of them it held.
  for (const char c : {'*', 'N', 'n'}) {
    int offset = 0;
    while (const void* hit = std::memchr(row->text + offset, c,
                                         static_cast<size_t>(kCellRowWidth - offset))) {
      const int k = FieldAt(static_cast<int>(static_cast<const char*>(hit) - row->text));
      Replace(row, k);
      ++counts->text_cells;
      offset = FieldOffset(k) + FieldWidth(k);
      if (offset >= kCellRowWidth) break;
    }
  }
  // Range test, fields 3 to 62.
  for (int k = 3; k <= kCellFields; ++k) {
    const NumberRead read = ReadCellNumber(Field(*row, k));
    if (read.status != NumberStatus::kOk) return FieldStop{k, read};
    if (read.value < kLowerBound || read.value > kUpperBound) {
      Replace(row, k);
      ++counts->range_cells;
    }
  }
  return FieldStop{};
}

int RunScrubCells(const std::string& joined_args, std::ostream& out, std::ostream& err) {
  return RunMainRoutine("Not enough memory", out, err, [&]() -> int {
    const std::string tail = CommandTail(joined_args);
    const bool exists = ExistenceTest(tail);
    if (NameLength(tail) == 0) {
      WriteUsageLines(out, kProgram);
      return kExitMisuse;
    }
    const std::string input_name = InputName(tail);
    if (!exists) {
      WriteConsoleLine(out, input_name + " not exists");
      return kExitMisuse;
    }
    const ScrubCounts counts = CleanTable(input_name, MarkedName(tail, kMarker));
    WriteCountLine(out, counts.text_cells, 4, " cells contain characters replaced with 0.00");
    WriteCountLine(out, counts.range_cells, 4,
                   " cell values < -100.000 and > 1.000.000 replaced with 0.00");
    FinishConsoleOutput(out);
    return 0;
  });
}

}  // namespace tabletools
