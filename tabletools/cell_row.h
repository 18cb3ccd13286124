// The 62-field cell row that both table tools read, and the readers that
// split a table text into such rows.
#ifndef TABLETOOLS_CELL_ROW_H_
#define TABLETOOLS_CELL_ROW_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace tabletools {

class InputFile;

constexpr int kCellFields = 62;
constexpr int kFirstFieldWidth = 11;
constexpr int kFieldWidth = 10;
constexpr int kCellRowWidth = kFirstFieldWidth + (kCellFields - 1) * kFieldWidth;  // 621
static_assert(kCellRowWidth == 621);

// One line of a table: the first 621 characters after every CR is dropped,
// padded with blanks when the line was shorter.
struct CellRow {
  char text[kCellRowWidth];
  int length = 0;  // characters the line supplied before padding (<= 621)
};

// Offset of field k (1-based) in the row: field 1 at 0, field k >= 2 at 10k - 9
// (columns 10k-8 to 10k+1).
constexpr int FieldOffset(int k) { return k == 1 ? 0 : 10 * k - 9; }
constexpr int FieldWidth(int k) { return k == 1 ? kFirstFieldWidth : kFieldWidth; }
static_assert(FieldOffset(kCellFields) + kFieldWidth == kCellRowWidth);

inline std::string_view Field(const CellRow& row, int k) {
  return std::string_view(row.text + FieldOffset(k), static_cast<size_t>(FieldWidth(k)));
}

// Control character that ends a table text wherever it stands.
constexpr char kEndOfText = 0x1A;

// Bytes CellRowFile asks the file for in one read.
constexpr size_t kRowReadBufferBytes = size_t{1} << 18;

// Splits a table text held in memory into cell rows:
//   "a\r\nbc\n"     -> rows "a" and "bc" (each padded to 621 blanks)
//   "a\n\nb"        -> rows "a", "" and "b" (a last line needs no LF)
//   "a\nb\x1A" "c\n" -> rows "a" and "b" (0x1A ends the text)
//   "\r"           -> no row (a last line of CRs alone is none)
class CellRowSplitter {
 public:
  explicit CellRowSplitter(std::string_view text);
  // The next row, or false when no line is left.
  bool Next(CellRow* row);

 private:
  const char* pos_;
  const char* end_;
};

enum class RowStatus { kRow, kEnd, kReadError };

// Reads cell rows from an open file through a buffer, by the same rules as
// CellRowSplitter.
class CellRowFile {
 public:
  explicit CellRowFile(InputFile* file);
  RowStatus Next(CellRow* row);
  int64_t record() const { return record_; }  // 1-based number of the last row
  int read_error() const { return read_error_; }  // errno after kReadError

 private:
  InputFile* file_;
  std::unique_ptr<char[]> buffer_;  // kRowReadBufferBytes, filled only by reads
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  bool at_end_ = false;
  int64_t record_ = 0;
  int read_error_ = 0;
};

// Takes the bytes of the line being read from [p, end) into row->text,
// dropping every CR and keeping at most 621 characters. Returns the position
// after the LF that ends the line, or nullptr when [p, end) holds no LF and
// the line goes on in the next bytes.
const char* AppendLineBytes(const char* p, const char* end, CellRow* row);

// Fills the row up to 621 characters with blanks.
void PadCellRow(CellRow* row);

}  // namespace tabletools

#endif  // TABLETOOLS_CELL_ROW_H_
