// Selection of the peak row per key across the twelve source tables.
#include "peak_select.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace tabletools {
namespace {

// With shift equal to 64 minus bits, the product's top bits remain, so the bucket always indexes a
// table of 2^bits slots: bits 10 gives shift 54 and a bucket below 1024.
size_t HashBucket(uint64_t key, int shift) {
  // Fibonacci hashing: the high bits of the product mix all key bits.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

}  // namespace

// Equal floats give equal bits once -0.0 becomes 0.0.
bool RowKey(const float* values, uint64_t* key) {
  // NaN never equals itself, so a key holding one is refused rather than left to match by its
  // bits.
  if (std::isnan(values[0]) || std::isnan(values[1])) return false;
  // 0.0f == -0.0f is true, so both signs take the bits of +0.0; value 1 fills the high 32 key bits
  // and value 2 the low.
  const float a = values[0] == 0.0f ? 0.0f : values[0];
  const float b = values[1] == 0.0f ? 0.0f : values[1];
  *key = (uint64_t{std::bit_cast<uint32_t>(a)} << 32) | std::bit_cast<uint32_t>(b);
  return true;
}

void TablePeaks::Offer(const float* values, int64_t offset, int64_t record) {
  const float peak = values[kPeakIndex];
  uint64_t key;
  if (std::isnan(peak) || !RowKey(values, &key)) return;
  // Keeps the table at most half full, so probing always meets a -1: with 1024 slots, the 513th
  // key doubles it first. An empty table gets 1024 slots here.
  if (2 * (entries_.size() + 1) > hash_.size()) Grow();
  const size_t mask = hash_.size() - 1;
  size_t h = HashBucket(key, hash_shift_);
  while (hash_[h] >= 0) {
    Entry& e = entries_[static_cast<size_t>(hash_[h])];
    if (e.key == key) {
      // Strictly larger wins, so the first row keeps a tie.
      if (e.peak < peak) e = Entry{key, peak, offset, record};
      return;
    }
    // Linear probing wraps at the power-of-two size through the mask.
    h = (h + 1) & mask;
  }
  hash_[h] = static_cast<int32_t>(entries_.size());
  entries_.push_back(Entry{key, peak, offset, record});
}

const TablePeaks::Entry* TablePeaks::Find(uint64_t key) const {
  // Before any Offer or Reserve there are no slots, and hash_.size() - 1 would wrap.
  if (hash_.empty()) return nullptr;
  const size_t mask = hash_.size() - 1;
  size_t h = HashBucket(key, hash_shift_);
  while (hash_[h] >= 0) {
    const Entry& e = entries_[static_cast<size_t>(hash_[h])];
    if (e.key == key) return &e;
    h = (h + 1) & mask;
  }
  return nullptr;
}

void TablePeaks::Reserve(size_t rows) {
  entries_.reserve(rows);
  // At least 1024 slots, else the least power of two holding 2 * rows: 1000 rows give 2048.
  int bits = 10;
  while ((size_t{1} << bits) < 2 * rows) ++bits;
  // 64 - hash_shift_ is the current bit count, so the index only grows here, never shrinks.
  if (hash_.empty() || bits > 64 - hash_shift_) Rehash(bits);
}

// Doubles the slot count, or starts at 1024.
void TablePeaks::Grow() { Rehash(hash_.empty() ? 10 : 64 - hash_shift_ + 1); }

void TablePeaks::Rehash(int bits) {
  hash_.assign(size_t{1} << bits, -1);
  hash_shift_ = 64 - bits;
  const size_t mask = hash_.size() - 1;
  // Stored keys are distinct, so reinsertion only looks for a free slot and compares no keys.
  for (size_t i = 0; i < entries_.size(); ++i) {
    size_t h = HashBucket(entries_[i].key, hash_shift_);
    while (hash_[h] >= 0) h = (h + 1) & mask;
    hash_[h] = static_cast<int32_t>(i);
  }
}

float* RowStore::Append() {
  // Also true on the first call, where both sides are 0; row 5000 lands in block 1 at row 904.
  if (size_ == blocks_.size() * kBlockRows) {
    blocks_.push_back(std::make_unique_for_overwrite<float[]>(kBlockRows * kRowValues));
  }
  return Row(size_++);
}

void RowStore::Clear() {
  blocks_.clear();
  size_ = 0;
}

PeakSelector::PeakSelector(RowStore* base, bool hold_best_rows) : base_(base) {
  const size_t n = base->size();
  base_slot_.assign(n, -1);
  int bits = 1;
  while ((size_t{1} << bits) < 2 * n) ++bits;
  hash_.assign(size_t{1} << bits, -1);
  hash_shift_ = 64 - bits;
  const size_t mask = hash_.size() - 1;
  for (size_t i = 0; i < n; ++i) {
    uint64_t key;
    if (!RowKey(base->Row(i), &key)) continue;
    size_t h = HashBucket(key, hash_shift_);
    while (hash_[h] >= 0 && slot_key_[static_cast<size_t>(hash_[h])] != key) h = (h + 1) & mask;
    // Base rows with equal keys share one slot, and Apply later compares each one's own peak with
    // it.
    if (hash_[h] < 0) {
      hash_[h] = static_cast<int32_t>(slot_key_.size());
      slot_key_.push_back(key);
    }
    base_slot_[i] = hash_[h];
  }
  if (hold_best_rows) best_.resize(slot_key_.size());
}

int32_t PeakSelector::Find(uint64_t key) const {
  const size_t mask = hash_.size() - 1;
  size_t h = HashBucket(key, hash_shift_);
  while (hash_[h] >= 0) {
    if (slot_key_[static_cast<size_t>(hash_[h])] == key) return hash_[h];
    h = (h + 1) & mask;
  }
  return -1;
}

int32_t PeakSelector::Contest(const float* values) const {
  uint64_t key;
  if (!RowKey(values, &key)) return -1;
  const int32_t slot = Find(key);
  if (slot < 0) return -1;
  const float peak = values[kPeakIndex];
  // best.values[0] is the peak, since Take stores from value 3 on.
  const Best& best = best_[static_cast<size_t>(slot)];
  // Strictly larger wins, so an earlier holder keeps a tie; a NaN peak
  // compares false both ways and never wins.
  return (best.held ? best.values[0] < peak : !std::isnan(peak)) ? slot : -1;
}

void PeakSelector::Take(int32_t slot, const float* values) {
  Best& best = best_[static_cast<size_t>(slot)];
  std::memcpy(best.values, values + kKeyValues, sizeof best.values);
  best.held = true;
}

void PeakSelector::Apply() {
  for (size_t i = 0; i < base_->size(); ++i) {
    if (base_slot_[i] < 0) continue;
    const Best& best = best_[static_cast<size_t>(base_slot_[i])];
    float* row = base_->Row(i);
    // A NaN base peak compares false and is kept, as is a tie.
    if (best.held && row[kPeakIndex] < best.values[0]) {
      std::memcpy(row + kKeyValues, best.values, sizeof best.values);
    }
  }
}

}  // namespace tabletools
