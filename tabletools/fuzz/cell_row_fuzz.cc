// Fuzz target: splitting a table into cell rows, and what the tools do with
// each row.
//
// Input: one selector byte, then the table text. CellRowFile must give the
// rows of a plain line splitter written out below from a file, also when the text straddles the boundary of its read buffer (the
// selector places the text so); cleaning a row must leave no "*", "N" or "n"
// and no value out of bounds, change only the cells it counts, and stop only
// at a field that does not read; the peak tool's check of a row must agree
// with reading its fields, and a row's values with each field read alone;
// a report shows each row with no control byte, its marker columns in step.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cell_number.h"
#include "cell_row.h"
#include "failure_report.h"
#include "file_system.h"
#include "peak_run.h"
#include "peak_tables.h"
#include "scrub.h"

namespace {

using namespace tabletools;

void Require(bool ok, const char* what, std::string_view text) {
  if (ok) return;
  std::fprintf(stderr, "property failed: %s\ninput (%zu bytes): \"%.*s\"\n", what, text.size(),
               static_cast<int>(text.size() < 200 ? text.size() : 200), text.data());
  std::abort();
}

// The rows of a text by the rules, one line at a time: cut at the first
// 0x1A, split at LF, drop CRs, keep 621 characters; a last piece without LF
// is a row unless it is empty once its CRs are gone.
std::vector<std::string> PlainRows(std::string_view text) {
  const size_t cut = text.find('\x1A');
  if (cut != std::string_view::npos) text = text.substr(0, cut);
  std::vector<std::string> rows;
  std::string line;
  bool open = false;
  for (char c : text) {
    if (c == '\n') {
      rows.push_back(line.substr(0, kCellRowWidth));
      line.clear();
      open = false;
    } else if (c != '\r') {
      line += c;
      open = true;
    }
  }
  if (open) rows.push_back(line.substr(0, kCellRowWidth));
  return rows;
}

std::string Unpadded(const CellRow& row) { return std::string(row.text, static_cast<size_t>(row.length)); }

void CheckPadding(const CellRow& row, std::string_view input) {
  Require(row.length >= 0 && row.length <= kCellRowWidth, "row length out of bounds", input);
  for (int i = row.length; i < kCellRowWidth; ++i) {
    Require(row.text[i] == ' ', "row not padded with blanks", input);
  }
}

bool HoldsTextMark(std::string_view cell) {
  return cell.find_first_of("*Nn") != std::string_view::npos;
}

void CheckScrub(const CellRow& original, std::string_view input) {
  CellRow row = original;
  ScrubCounts counts;
  const FieldStop stop = ScrubRow(&row, &counts);
  if (stop.field != 0) {
    Require(stop.field >= 3 && stop.field <= kCellFields, "stop outside fields 3 to 62", input);
    Require(stop.read.status != NumberStatus::kOk, "stop at a field that reads", input);
    Require(ReadCellNumber(Field(row, stop.field)).status == stop.read.status,
            "stop status differs from a fresh read", input);
    for (int k = 3; k < stop.field; ++k) {
      Require(ReadCellNumber(Field(row, k)).status == NumberStatus::kOk,
              "a field before the stop does not read", input);
    }
    return;
  }
  int64_t changed = 0;
  for (int k = 1; k <= kCellFields; ++k) {
    const std::string_view before = Field(original, k);
    const std::string_view after = Field(row, k);
    Require(!HoldsTextMark(after), "a cleaned cell holds *, N or n", input);
    if (before != after) {
      ++changed;
      Require(after == std::string_view(kPlaceholderCell, static_cast<size_t>(FieldWidth(k))),
              "a changed cell is not the placeholder", input);
    }
    if (k >= 3) {
      const NumberRead read = ReadCellNumber(after);
      Require(read.status == NumberStatus::kOk, "a cleaned cell does not read", input);
      Require(!(read.value < kLowerBound || read.value > kUpperBound),
              "a cleaned cell is out of bounds", input);
    }
  }
  Require(changed == counts.text_cells + counts.range_cells, "counts differ from changed cells",
          input);
}

void CheckPeakRead(const CellRow& row, std::string_view input) {
  float all[kRowValues];
  const FieldStop whole = ReadRowValues(row, 1, kCellFields, all);
  RowClasses classes;
  ClassifyRow(row, &classes);
  const FieldStop checked = CheckRowValues(row, classes, 1, kCellFields);
  Require(whole.field == checked.field && whole.read.status == checked.read.status &&
              whole.read.bad_offset == checked.read.bad_offset,
          "checking the fields disagrees with reading them", input);
  for (int k = 1; k <= (whole.field == 0 ? kCellFields : whole.field - 1); ++k) {
    const NumberRead one = ReadCellNumber(Field(row, k));
    Require(one.status == NumberStatus::kOk &&
                std::memcmp(&one.value, &all[k - 1], sizeof(float)) == 0,
            "a row's value differs from the field read alone", input);
  }
}

// Memory files that the reader opens by their /proc names: one for the text
// alone, one whose first bytes stay filler written once, so that each input
// only rewrites the short stretch before the read buffer's boundary and what
// follows it.
constexpr size_t kFixedFiller = kRowReadBufferBytes - 256;

int PlainFile() {
  static const int fd = memfd_create("cell_rows", 0);
  return fd;
}

int FillerFile() {
  static const int fd = [] {
    const int f = memfd_create("cell_rows_after_filler", 0);
    const std::string filler(kFixedFiller, 'F');
    if (f < 0 || pwrite(f, filler.data(), filler.size(), 0) != static_cast<ssize_t>(filler.size())) {
      std::abort();
    }
    return f;
  }();
  return fd;
}

// The rows CellRowFile reads from `text` written at `offset` of `fd`, after
// the file is cut to `offset` bytes.
std::vector<std::string> FileRows(int fd, size_t offset, const std::string& text,
                                  std::string_view input) {
  Require(fd >= 0 && ftruncate(fd, static_cast<off_t>(offset)) == 0, "memory file", input);
  Require(pwrite(fd, text.data(), text.size(), static_cast<off_t>(offset)) ==
              static_cast<ssize_t>(text.size()),
          "memory file write", input);
  InputFile file("/proc/self/fd/" + std::to_string(fd), 21, 8);
  CellRowFile reader(&file);
  std::vector<std::string> rows;
  CellRow row;
  for (;;) {
    const RowStatus status = reader.Next(&row);
    Require(status != RowStatus::kReadError, "read error on a memory file", input);
    if (status == RowStatus::kEnd) break;
    CheckPadding(row, input);
    CellRow again;
    Require(ReadRowAt(file, reader.row_offset(), &again) &&
                std::memcmp(again.text, row.text, kCellRowWidth) == 0,
            "a row read again at its offset differs", input);
    rows.push_back(Unpadded(row));
    Require(reader.record() == static_cast<int64_t>(rows.size()), "record count", input);
  }
  return rows;
}

// A report shows text with no byte that drives a terminal, and the marker
// column of every byte moves on with the shown text.
void CheckShown(std::string_view bytes, std::string_view input) {
  const std::string shown = ShownText(bytes);
  for (size_t i = 0; i < shown.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(shown[i]);
    Require(c >= 0x20 && c != 0x7F, "a control byte shown", input);
    Require(!(c == 0xC2 && i + 1 < shown.size() && (shown[i + 1] & 0xE0) == 0x80),
            "a C1 control shown", input);
  }
  Require(ShownText(shown) == shown, "shown text shown again differs", input);
  // Each column costs a walk from the start: the first 96 bytes and the end.
  size_t last = 0;
  for (size_t i = 0; i <= bytes.size() && i <= 96; ++i) {
    const size_t column = ShownColumn(bytes, i);
    Require(column >= last && column <= last + 4, "marker columns out of step", input);
    last = column;
  }
  Require(ShownColumn(bytes, bytes.size()) == shown.size(), "marker column past the shown text",
          input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const uint8_t selector = data[0];
  const std::string_view text = input.substr(1);

  const std::vector<std::string> want = PlainRows(text);
  for (const std::string& line : want) {
    CellRow row;
    std::memcpy(row.text, line.data(), line.size());
    row.length = static_cast<int>(line.size());
    PadCellRow(&row);
    CheckScrub(row, input);
    CheckPeakRead(row, input);
    CheckShown(line, input);
  }

  // The same text from a file: at its start, or after one filler line that
  // ends `selector` bytes before the reader's buffer boundary.
  std::vector<std::string> from_file;
  if (selector == 0xFF) {
    from_file = FileRows(PlainFile(), 0, std::string(text), input);
  } else {
    const std::string tail = std::string(255 - selector, 'F') + '\n' + std::string(text);
    from_file = FileRows(FillerFile(), kFixedFiller, tail, input);
    Require(!from_file.empty() && from_file.front() == std::string(kCellRowWidth, 'F'),
            "filler row", input);
    from_file.erase(from_file.begin());
  }
  Require(from_file == want, "file rows differ from the plain splitter", input);
  return 0;
}
