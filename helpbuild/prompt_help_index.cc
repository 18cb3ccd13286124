// The prompt, help and index files of the data-file editor.
#include "prompt_help_index.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "numeric_fields.h"

namespace helpbuild {
namespace {

constexpr int kIndexNameShown = 15;  // of the 16 characters of a name
constexpr int kIndexPointerWidth = 6;

void PutInt32(std::string& record, size_t offset, int32_t value) {
  const uint32_t u = static_cast<uint32_t>(value);
  for (int b = 0; b < 4; ++b) {
    record[offset + b] = static_cast<char>((u >> (8 * b)) & 0xFF);
  }
}

void PutFloat(std::string& record, size_t offset, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutInt32(record, offset, static_cast<int32_t>(bits));
}

// Text of `length` characters: cut or blank-padded.
std::string Fit(const std::string& text, size_t length) {
  std::string out = text.substr(0, length);
  out.resize(length, ' ');
  return out;
}

// An index name as two 64-bit numbers whose order is that of its 16 bytes
// compared as unsigned codes, with the place of its entry before the sort.
struct SortKey {
  uint64_t high = 0;  // bytes 0-7, the first one most significant
  uint64_t low = 0;   // bytes 8-15
  int32_t position = 0;
  bool operator<(const SortKey& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
};

SortKey KeyOf(const IndexEntry& entry, int32_t position) {
  unsigned char bytes[kIndexNameLength] = {};
  std::memcpy(bytes, entry.name.data(),
              std::min<size_t>(entry.name.size(), kIndexNameLength));
  SortKey key;
  for (int b = 0; b < 8; ++b) {
    key.high = key.high << 8 | bytes[b];
    key.low = key.low << 8 | bytes[8 + b];
  }
  key.position = position;
  return key;
}

// One row of the sort's progress, as a text of 256 characters.
void SortRow(Screen& screen, int32_t row, const std::string& text) {
  const ScreenWindow& w = screen.window();
  const ColourPair pair = screen.box_pair();
  screen.PUTSTR(row, 1, Fit(text, kMessageLineLength), w.right - w.left + 1,
                pair.foreground, pair.background);
}

}  // namespace

std::string EncodePromptRecord(const std::string& prompt_text,
                               const NumbersLine& n, HelpRange help) {
  std::string record(kPromptRecordBytes, '\0');
  record.replace(0, kPromptTextLength, Fit(prompt_text, kPromptTextLength));
  PutFloat(record, 80, n.real_min);
  PutFloat(record, 84, n.real_max);
  PutInt32(record, 88, n.int_min);
  PutInt32(record, 92, n.int_max);
  PutInt32(record, 96, n.conversion_code);
  PutInt32(record, 100, n.screen_line);
  PutInt32(record, 104, n.screen_column);
  PutInt32(record, 108, n.field_length);
  PutInt32(record, 112, n.format_code);
  PutInt32(record, 116, help.first);
  PutInt32(record, 120, help.end);
  PutInt32(record, 124, n.zero_option);
  return record;
}

IndexEntry MakeIndexEntry(const std::string& prompt_text, int32_t number) {
  return IndexEntry{Fit(prompt_text, kIndexNameShown) + " ", number};
}

void WriteVariable(const VariableEntry& entry, int32_t number,
                   size_t entry_key, HelpRecords& help,
                   RecordFile& prompt_file, std::vector<IndexEntry>& index) {
  const HelpRange range = help.ForEntry(entry_key, entry.help_lines);
  prompt_file.Write(number,
                    EncodePromptRecord(entry.variable_line, entry.numbers, range));
  if (static_cast<int32_t>(index.size()) < number) index.resize(number);
  index[number - 1] = MakeIndexEntry(entry.variable_line, number);
}

void SORT(std::vector<IndexEntry>& index, int32_t n, Screen& screen) {
  const int32_t bottom = screen.window().bottom;
  // The sort runs on keys that compare as the names' 16 unsigned bytes do
  // (the first difference deciding), so it makes exactly the exchanges that
  // comparing the names would make; equal names are never exchanged.
  std::vector<SortKey> keys(static_cast<size_t>(std::max<int32_t>(n, 0)));
  for (int32_t i = 0; i < n; ++i) keys[i] = KeyOf(index[i], i);
  // The passes with gap 1 end only when no neighbours are out of order: the
  // result is sorted. When no two names are equal there is only one sorted
  // order, so a quicker sort gives the same result; only equal names need
  // the passes themselves, which decide their order.
  std::vector<SortKey> quick = keys;
  std::sort(quick.begin(), quick.end());
  const bool all_distinct =
      std::adjacent_find(quick.begin(), quick.end(), [](const SortKey& a, const SortKey& b) {
        return a.high == b.high && a.low == b.low;
      }) == quick.end();
  if (all_distinct) keys = std::move(quick);
  for (int32_t gap = n / 2; gap > 0; gap /= 2) {
    SortRow(screen, bottom - 4, "SORTING...");
    SortRow(screen, bottom - 3,
            " Sorting Index File..." + FormatInteger(gap, 12));
    if (all_distinct) continue;
    bool swapped;
    do {
      swapped = false;
      for (int32_t i = 0; i + gap < n; ++i) {
        if (keys[i + gap] < keys[i]) {
          std::swap(keys[i], keys[i + gap]);
          swapped = true;
        }
      }
    } while (swapped);
  }
  std::vector<IndexEntry> sorted(std::make_move_iterator(index.begin()),
                                 std::make_move_iterator(index.begin() + keys.size()));
  for (size_t i = 0; i < keys.size(); ++i) {
    index[i] = std::move(sorted[keys[i].position]);
  }
  SortRow(screen, bottom - 4, "");
  SortRow(screen, bottom - 3, "Sorted.....");
}

std::string EncodeIndexRecord(const IndexEntry& entry) {
  return Fit(entry.name, kIndexNameShown) +
         FormatInteger(entry.pointer, kIndexPointerWidth);
}

std::string ClosingIndexRecord() {
  return std::string(kIndexNameShown, 'Z') +
         FormatInteger(1, kIndexPointerWidth);
}

void WriteIndex(RecordFile& index_file, const std::vector<IndexEntry>& index,
                int32_t n) {
  // Records 1..n + 1 follow one another, so they are put in place together;
  // a failed write is reported here.
  for (int32_t k = 1; k <= n; ++k) {
    index_file.Write(k, EncodeIndexRecord(index[k - 1]));
  }
  index_file.Write(n + 1, ClosingIndexRecord());
  index_file.Flush();
}

}  // namespace helpbuild
