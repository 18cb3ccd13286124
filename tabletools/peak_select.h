// Selection of the peak row per key across the twelve source tables.
#ifndef TABLETOOLS_PEAK_SELECT_H_
#define TABLETOOLS_PEAK_SELECT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "cell_row.h"

namespace tabletools {

constexpr int kRowValues = kCellFields;          // 62 values per row
constexpr int kKeyValues = 2;                    // values 1 and 2 are the key
constexpr int kCarriedValues = kRowValues - kKeyValues;  // values 3 to 62 travel
constexpr int kPeakIndex = 2;                    // value 3, 0-based

// Rows of 62 floats in blocks of fixed size: growing the table never copies
// what is stored, and no block is larger than kBlockRows rows.
class RowStore {
 public:
  static constexpr size_t kBlockRows = 4096;

  // Room for one more row at the end; its values are undefined until filled.
  // Throws std::bad_alloc when memory runs out.
  float* Append();
  // Drops the last row (one whose reading failed).
  void PopBack() { --size_; }
  void Clear();

  size_t size() const { return size_; }
  float* Row(size_t i) { return blocks_[i / kBlockRows].get() + (i % kBlockRows) * kRowValues; }
  const float* Row(size_t i) const {
    return blocks_[i / kBlockRows].get() + (i % kBlockRows) * kRowValues;
  }

 private:
  std::vector<std::unique_ptr<float[]>> blocks_;
  size_t size_ = 0;
};

// The key of a row (values 1 and 2) as 64 bits, equal for equal floats (0.0
// and -0.0 give one key). False for a key holding a NaN, which matches
// nothing.
bool RowKey(const float* values, uint64_t* key);

// The best row per key of one source table, gathered while the table is read
// and before the base keys are known: for every key, the first row in file
// order with the largest peak. A row with a NaN key or peak is passed over.
// Each entry says where its row begins in the file, so that the row's values
// can be read again when it wins.
class TablePeaks {
 public:
  struct Entry {
    uint64_t key;
    float peak;
    int64_t offset;  // byte offset of the row's line in its file
    int64_t record;  // 1-based row number
  };

  // Makes room for about `rows` keys at once, so that a table of known size
  // is not rehashed as it grows. Throws std::bad_alloc.
  void Reserve(size_t rows);
  // Offers a row by its values 1 to 3. Throws std::bad_alloc.
  void Offer(const float* values, int64_t offset, int64_t record);
  // The entry of a key, or nullptr when the table has no row with it.
  const Entry* Find(uint64_t key) const;

 private:
  void Grow();
  void Rehash(int bits);

  std::vector<Entry> entries_;
  std::vector<int32_t> hash_;  // open addressing: entry index or -1
  int hash_shift_ = 64;
};

// Finds, for every base row, the row with the largest peak (value 3) among
// the base row itself and the rows of the other tables that carry the same
// key (values 1 and 2, compared as floats: 0.0 equals -0.0, NaN equals
// nothing). On a tie the first holder keeps it, in the order: the base row,
// table 11 in file order, table 10, ..., table 1. A NaN peak never wins and,
// in a base row, is never replaced.
//
// Cost is linear: one hash lookup per offered row, one copy per win.
// Usage: construct over the finished base table, Offer() the rows of table
// 11 down to table 1, each table in file order, then Apply().
class PeakSelector {
 public:
  // Indexes the keys of the base rows. Without `hold_best_rows` only the key
  // index is built (slots(), slot_key(), base_slot()), for a caller that
  // finds the winners itself; Offer, Contest, Take and Apply then must not
  // be used. Throws std::bad_alloc.
  explicit PeakSelector(RowStore* base, bool hold_best_rows = true);

  // Offers one row of a source table (62 values).
  void Offer(const float* values) {
    const int32_t slot = Contest(values);
    if (slot >= 0) Take(slot, values);
  }

  // The two halves of Offer, so that a caller can read values 4 to 62 only
  // for a row that wins. Contest needs values 1 to 3 only and gives the slot
  // the row would win, or -1; Take then stores the row's 62 values there.
  int32_t Contest(const float* values) const;
  void Take(int32_t slot, const float* values);

  // Gives every base row values 3 to 62 of its winner.
  void Apply();

  // The distinct keys of the base rows, as slots 0 .. slots() - 1, and the
  // slot of base row i (-1 for a key with a NaN).
  int32_t slots() const { return static_cast<int32_t>(slot_key_.size()); }
  uint64_t slot_key(int32_t slot) const { return slot_key_[static_cast<size_t>(slot)]; }
  int32_t base_slot(size_t i) const { return base_slot_[i]; }

 private:
  struct Best {
    bool held = false;
    float values[kCarriedValues];
  };

  // Index of the key's slot, or -1 when no base row has that key.
  int32_t Find(uint64_t key) const;

  RowStore* base_;
  std::vector<int32_t> base_slot_;  // per base row; -1 for a NaN key
  std::vector<uint64_t> slot_key_;
  std::vector<Best> best_;
  std::vector<int32_t> hash_;  // open addressing: slot index or -1
  int hash_shift_ = 64;
};

}  // namespace tabletools

#endif  // TABLETOOLS_PEAK_SELECT_H_
