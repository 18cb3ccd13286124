// The 62-field cell row and the readers that split a table into rows.
#include "cell_row.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "file_system.h"

namespace tabletools {

const char* AppendLineBytes(const char* p, const char* end, CellRow* row) {
  const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
  const char* stop = lf != nullptr ? lf : end;
  const int room = kCellRowWidth - row->length;
  if (room > 0) {
    const size_t n = std::min(static_cast<size_t>(stop - p), static_cast<size_t>(room));
    if (std::memchr(p, '\r', n) == nullptr) {
      std::memcpy(row->text + row->length, p, n);
      row->length += static_cast<int>(n);
    } else {
      for (const char* q = p; q < stop && row->length < kCellRowWidth; ++q) {
        if (*q != '\r') row->text[row->length++] = *q;
      }
    }
  }
  return lf != nullptr ? lf + 1 : nullptr;
}

void PadCellRow(CellRow* row) {
  std::memset(row->text + row->length, ' ', static_cast<size_t>(kCellRowWidth - row->length));
}

CellRowSplitter::CellRowSplitter(std::string_view text) {
  const size_t cut = text.find(kEndOfText);
  if (cut != std::string_view::npos) text = text.substr(0, cut);
  pos_ = text.data();
  end_ = text.data() + text.size();
}

bool CellRowSplitter::Next(CellRow* row) {
  row->length = 0;
  if (pos_ == end_) return false;
  const char* next = AppendLineBytes(pos_, end_, row);
  if (next != nullptr) {
    pos_ = next;
  } else {
    pos_ = end_;
    if (row->length == 0) return false;
  }
  PadCellRow(row);
  return true;
}

CellRowFile::CellRowFile(InputFile* file) : file_(file), buffer_(std::make_unique_for_overwrite<char[]>(kRowReadBufferBytes)) {}

RowStatus CellRowFile::Next(CellRow* row) {
  row->length = 0;
  for (;;) {
    if (pos_ == end_) {
      if (at_end_) {
        if (row->length == 0) return RowStatus::kEnd;
        break;  // a last line without LF
      }
      const long n = file_->Read(buffer_.get(), kRowReadBufferBytes);
      if (n < 0) {
        read_error_ = errno;
        return RowStatus::kReadError;
      }
      size_t size = static_cast<size_t>(n);
      if (n == 0) at_end_ = true;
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
    pos_ = end_;
  }
  PadCellRow(row);
  ++record_;
  return RowStatus::kRow;
}

}  // namespace tabletools
