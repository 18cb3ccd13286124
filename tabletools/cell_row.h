// The 62-field cell row that both table tools read, and the reader that
// takes such rows from a table file.
#ifndef TABLETOOLS_CELL_ROW_H_
#define TABLETOOLS_CELL_ROW_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "cell_number.h"
#include "failure_report.h"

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

// Character classes of a whole row, one bit per column (bit i of word w for
// column 64w + i + 1): digits, points, and every other character but the
// blank. A field with no other character and at most one point always reads
// as a number, so most fields need no closer look.
struct RowClasses {
  static constexpr int kWords = (kCellRowWidth + 63) / 64;  // 10
  uint64_t digit[kWords];
  uint64_t point[kWords];
  uint64_t other[kWords];
};

void ClassifyRow(const CellRow& row, RowClasses* classes);

// The bits of field k (1-based) in one of the masks of RowClasses, its first
// column in bit 0.
inline uint32_t FieldBits(const uint64_t* mask, int k) {
  const int offset = FieldOffset(k);
  const int word = offset >> 6;
  const int shift = offset & 63;
  uint64_t bits = mask[word] >> shift;
  if (shift > 64 - kFirstFieldWidth && word + 1 < RowClasses::kWords) {
    bits |= mask[word + 1] << (64 - shift);
  }
  return static_cast<uint32_t>(bits) & ((1u << FieldWidth(k)) - 1);
}

// Whether field k holds only digits, blanks and at most one point: such a
// field always reads as a number.
inline bool IsPlainField(const RowClasses& classes, int k) {
  return FieldBits(classes.other, k) == 0 && std::popcount(FieldBits(classes.point, k)) <= 1;
}

// Whether field k's one character besides digits, blanks and at most one
// point is a sign before all of them ("  -1234.5", "  -"): such a field also
// always reads as a number.
inline bool IsSignedPlainField(const CellRow& row, const RowClasses& classes, int k) {
  const uint32_t other = FieldBits(classes.other, k);
  const uint32_t point = FieldBits(classes.point, k);
  const uint32_t digits = FieldBits(classes.digit, k);
  if (std::popcount(other) != 1 || std::popcount(point) > 1) return false;
  const char sign = row.text[FieldOffset(k) + std::countr_zero(other)];
  return (sign == '-' || sign == '+') && (digits == 0 || other < (digits & -digits)) &&
         (point == 0 || other < point);
}

// Control character that ends a table text wherever it stands.
constexpr char kEndOfText = 0x1A;

// Bytes CellRowFile asks the file for in one read.
constexpr size_t kRowReadBufferBytes = size_t{1} << 18;

enum class RowStatus { kRow, kEnd, kReadError };

// Reads cell rows from an open file through a buffer:
//   "a\r\nbc\n"      -> rows "a" and "bc" (each padded to 621 blanks)
//   "a\n\nb"         -> rows "a", "" and "b" (a last line needs no LF)
//   "a\nb\x1A" "c\n" -> rows "a" and "b" (0x1A ends the text)
//   "\r"            -> no row (a last line of CRs alone is none)
class CellRowFile {
 public:
  explicit CellRowFile(InputFile* file);
  RowStatus Next(CellRow* row);
  int64_t record() const { return record_; }  // 1-based number of the last row
  // Byte offset in the file where the last row's line begins.
  int64_t row_offset() const { return row_offset_; }
  int read_error() const { return read_error_; }  // errno after kReadError

 private:
  InputFile* file_;
  std::unique_ptr<char[]> buffer_;  // kRowReadBufferBytes, filled only by reads
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  int64_t buffer_offset_ = 0;  // file offset of buffer_[0]
  bool at_end_ = false;
  int64_t record_ = 0;
  int64_t row_offset_ = 0;
  int read_error_ = 0;
};

// Reads again the row whose line begins at `offset` of a file that can be
// read at any offset, by the same rules as CellRowFile, taking no more of
// the line than its first 621 characters need. Returns false on a read
// error (errno tells which) or when no line begins there.
bool ReadRowAt(const InputFile& file, int64_t offset, CellRow* row);

// Where reading the numbers of a row stopped: the field whose number could
// not be read (0 when all were read) and how the read failed.
struct FieldStop {
  int field = 0;
  NumberRead read;
};

// The failure reports of a table file, naming its unit and path:
//   read error:        "Read error in READ, unit 21, file /w/t.dat: input/output error"
//   invalid character: "Invalid character in a number in READ, unit 21, file /w/t.dat",
//                      then "Record 2, column 29:", the record as read and a
//                      line with "?" under the bad column as the report shows
//                      the record (ShownText) (level 4)
//   out of range:      "Number out of range in READ, unit 21, file /w/t.dat, record 2,
//                      field 3" (level 8)
FailureReport RowReadFailure(const InputFile& file, int err);
// The read error of a row that, read again, no longer holds what was read
// at first (the file changed during the run):
//   "Read error in READ, unit 31, file /w/t.dat: record 4 changed during the run"
FailureReport RowChangedFailure(const InputFile& file, int64_t record);
// The read error of a file that, after its last read, differs from when it
// was opened (InputFile::ChangedSinceOpen):
//   "Read error in READ, unit 21, file /w/t.dat: file changed during the run"
FailureReport FileChangedFailure(const InputFile& file);
FailureReport NumberFailure(const InputFile& file, int64_t record, const CellRow& row,
                            const FieldStop& stop);

// Takes the bytes of the line being read from [p, end) into row->text,
// dropping every CR and keeping at most 621 characters. Returns the position
// after the LF that ends the line, or nullptr when [p, end) holds no LF and
// the line goes on in the next bytes.
const char* AppendLineBytes(const char* p, const char* end, CellRow* row);

// Fills the row up to 621 characters with blanks.
void PadCellRow(CellRow* row);

}  // namespace tabletools

#endif  // TABLETOOLS_CELL_ROW_H_
