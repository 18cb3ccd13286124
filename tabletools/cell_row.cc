// The 62-field cell row and the reader that takes rows from a table file.
#include "cell_row.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <string>

#include "file_system.h"

namespace tabletools {

// The LF is found first, then up to the remaining room is taken from the bytes before it. If no CR
// lies among those bytes, one memcpy does the work; otherwise a byte loop skips each CR.
const char* AppendLineBytes(const char* p, const char* end, CellRow* row) {
  const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
  const char* stop = lf != nullptr ? lf : end;
  // Room is 0 once the row holds 621 characters. The rest of the line is then dropped, but its LF
  // is still found, so the next row starts after it.
  const int room = kCellRowWidth - row->length;
  if (room > 0) {
    const size_t n = std::min(static_cast<size_t>(stop - p), static_cast<size_t>(room));
    if (std::memchr(p, '\r', n) == nullptr) {
      std::memcpy(row->text + row->length, p, n);
      row->length += static_cast<int>(n);
    } else {
      // The loop scans on past n bytes because dropped CRs use no room: 620 "y", then "\r\r12",
      // gives 620 "y" and "1".
      for (const char* q = p; q < stop && row->length < kCellRowWidth; ++q) {
        if (*q != '\r') row->text[row->length++] = *q;
      }
    }
  }
  // nullptr tells the caller that the line continues in later bytes, which go into the same row.
  return lf != nullptr ? lf + 1 : nullptr;
}

void ClassifyRow(const CellRow& row, RowClasses* classes) {
  // The row in whole 64-column words, padded with blanks past column 621.
  alignas(16) char text[RowClasses::kWords * 64];
  std::memcpy(text, row.text, kCellRowWidth);
  // The blanks after column 621 fall in none of the three masks, so the 19 padding columns read as
  // blanks.
  std::memset(text + kCellRowWidth, ' ', sizeof text - kCellRowWidth);
  for (int w = 0; w < RowClasses::kWords; ++w) {
    uint64_t digit = 0, point = 0, other = 0;
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
      const __m128i c =
          _mm_load_si128(reinterpret_cast<const __m128i*>(text + 64 * w + 16 * part));
      // Bytes of 0x80 and above are negative as signed bytes: never digits.
      const __m128i is_digit = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)),
                                             _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
      const __m128i is_point = _mm_cmpeq_epi8(c, _mm_set1_epi8('.'));
      const __m128i is_blank = _mm_cmpeq_epi8(c, _mm_set1_epi8(' '));
      const __m128i known = _mm_or_si128(_mm_or_si128(is_digit, is_point), is_blank);
      const int shift = 16 * part;
      digit |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(is_digit))} << shift;
      point |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(is_point))} << shift;
      // other is the complement of digit, point or blank, which includes tabs and bytes of 0x80
      // and above. The uint16_t cast keeps only the 16 mask bits, because ~ also sets the high
      // bits of the int.
      other |= uint64_t{static_cast<uint16_t>(~_mm_movemask_epi8(known))} << shift;
    }
#else
    // Without SSE2, the same bits are built one column at a time.
    for (int i = 0; i < 64; ++i) {
      const char c = text[64 * w + i];
      if (c >= '0' && c <= '9') {
        digit |= uint64_t{1} << i;
      } else if (c == '.') {
        point |= uint64_t{1} << i;
      } else if (c != ' ') {
        other |= uint64_t{1} << i;
      }
    }
#endif
    classes->digit[w] = digit;
    classes->point[w] = point;
    classes->other[w] = other;
  }
}

void PadCellRow(CellRow* row) {
  std::memset(row->text + row->length, ' ', static_cast<size_t>(kCellRowWidth - row->length));
}

CellRowFile::CellRowFile(InputFile* file)
    : file_(file), buffer_(std::make_unique_for_overwrite<char[]>(kRowReadBufferBytes)) {
  // pos_ == end_ makes the first Next read from the file.
  pos_ = end_ = buffer_.get();
}

RowStatus CellRowFile::Next(CellRow* row) {
  row->length = 0;
  // The row's file offset is taken before any byte is consumed: the buffer's file offset plus the
  // position within the buffer.
  row_offset_ = buffer_offset_ + (pos_ - buffer_.get());
  for (;;) {
    if (pos_ == end_) {
      if (at_end_) {
        // At the end, a row is returned only if bytes were gathered, so a last line made only of
        // CRs gives kEnd.
        if (row->length == 0) return RowStatus::kEnd;
        break;  // a last line without LF
      }
      const long n = file_->Read(buffer_.get(), kRowReadBufferBytes);
      if (n < 0) {
        // errno is saved at once, before later calls can change it.
        read_error_ = errno;
        return RowStatus::kReadError;
      }
      size_t size = static_cast<size_t>(n);
      // The offset advances by the size of the previous fill before pos_ resets. After one full
      // buffer, the next one starts at file offset 262144.
      buffer_offset_ += end_ - buffer_.get();
      if (n == 0) at_end_ = true;
      // 0x1A cuts the buffer and sets at_end_, so nothing after it, in this read or later ones, is
      // ever taken.
      if (const void* cut = std::memchr(buffer_.get(), kEndOfText, size)) {
        size = static_cast<size_t>(static_cast<const char*>(cut) - buffer_.get());
        at_end_ = true;
      }
      pos_ = buffer_.get();
      end_ = pos_ + size;
      continue;
    }
    const char* next = AppendLineBytes(pos_, end_, row);
    if (next != nullptr) {
      pos_ = next;
      break;
    }
    // With no LF, all the remaining bytes belong to this row, and the loop refills the buffer.
    pos_ = end_;
  }
  PadCellRow(row);
  // record_ counts the rows returned, giving the 1-based number of the last one.
  ++record_;
  return RowStatus::kRow;
}

bool ReadRowAt(const InputFile& file, int64_t offset, CellRow* row) {
  row->length = 0;
  char chunk[1024];
  // any separates "no line begins here", which returns false, from a last line without an LF,
  // which is a row.
  for (bool any = false;;) {
    const long n = file.ReadAt(chunk, sizeof chunk, offset);
    if (n < 0) return false;
    size_t size = static_cast<size_t>(n);
    const void* cut = std::memchr(chunk, kEndOfText, size);
    if (cut != nullptr) size = static_cast<size_t>(static_cast<const char*>(cut) - chunk);
    // A size of 0 means end of file, or 0x1A at the start of the chunk. If that happens on the
    // first chunk, the result matches CellRowFile giving no row.
    if (size == 0) {
      if (!any) return false;
      break;
    }
    any = true;
    // A cut ends the row even without an LF, since the text stops inside this chunk.
    if (AppendLineBytes(chunk, chunk + size, row) != nullptr || cut != nullptr) break;
    // A full row: the rest of the line is ignored, and need not be read.
    if (row->length == kCellRowWidth) break;
    // Adding n is the same as adding size here, because a chunk with a cut has already left the
    // loop.
    offset += n;
  }
  PadCellRow(row);
  return true;
}

namespace {

// ReadRowFailure, RowChangedFailure and FileChangedFailure all share this serious-level form,
// traced to ReadCellRow.
FailureReport ReadFailure(const InputFile& file, const std::string& reason) {
  FailureReport r;
  r.level = kLevelSerious;
  r.message = "Read error in READ, unit " + std::to_string(file.unit()) + ", file " + file.path() +
              ": " + reason;
  r.trace.push_back("ReadCellRow");
  return r;
}

}  // namespace

FailureReport RowReadFailure(const InputFile& file, int err) {
  return ReadFailure(file, SystemErrorText(err));
}

FailureReport RowChangedFailure(const InputFile& file, int64_t record) {
  return ReadFailure(file, "record " + std::to_string(record) + " changed during the run");
}

FailureReport FileChangedFailure(const InputFile& file) {
  return ReadFailure(file, "file changed during the run");
}

FailureReport NumberFailure(const InputFile& file, int64_t record, const CellRow& row,
                            const FieldStop& stop) {
  FailureReport r;
  // The column is 1-based within the row. For example, field 3 with bad offset 7 gives 21 + 7 + 1
  // = 29.
  const int column = FieldOffset(stop.field) + stop.read.bad_offset + 1;
  const std::string where = "READ, unit " + std::to_string(file.unit()) + ", file " + file.path();
  // An invalid character is a warning, reported with the column and a marked copy of the record.
  // Every other status is reported at error level as out of range, naming the field instead.
  if (stop.read.status == NumberStatus::kInvalidCharacter) {
    r.level = kLevelWarning;
    r.message = "Invalid character in a number in " + where;
    r.details.push_back("Record " + std::to_string(record) + ", column " + std::to_string(column) +
                        ":");
    // The record is shown with its controls as "?" (a C1 control's two
    // bytes as one), so the marker goes under the bad byte as shown.
    const std::string_view record_text(row.text, static_cast<size_t>(row.length));
    r.details.emplace_back(record_text);
    r.details.push_back(
        std::string(ShownColumn(record_text, static_cast<size_t>(column - 1)), ' ') + "?");
  } else {
    r.level = kLevelError;
    r.message = "Number out of range in " + where + ", record " + std::to_string(record) +
                ", field " + std::to_string(stop.field);
  }
  // The trace names ReadCellNumber, where the read stopped, not ReadCellRow.
  r.trace.push_back("ReadCellNumber");
  return r;
}

}  // namespace tabletools
