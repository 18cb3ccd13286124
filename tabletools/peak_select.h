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
  // Indexes the keys of the base rows. Throws std::bad_alloc.
  explicit PeakSelector(RowStore* base);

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
