// record_hash_set: a growable set of record numbers of any value, for
// membership tests in constant time (a term's record list asked record by
// record, the records already hit). Open addressing with linear probing in
// a power-of-two table kept at most half full; the one value that marks a
// free slot is kept aside in a flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

class RecordHashSet {
 public:
  RecordHashSet() = default;
  // The set of these records, its table sized for all of them at once.
  explicit RecordHashSet(const std::vector<std::int32_t>& records) {
    std::size_t capacity = 16;
    while (capacity < 2 * records.size())
      capacity *= 2;
    slots_.assign(capacity, kEmpty);
    mask_ = capacity - 1;
    for (std::int32_t record : records)
      insert(record);
  }

  // True when the record was not in the set yet (it is now).
  bool insert(std::int32_t record) {
    if (record == kEmpty) {
      const bool added = !holdsEmptyMarker_;
      holdsEmptyMarker_ = true;
      return added;
    }
    if (2 * (count_ + 1) > slots_.size())
      grow();
    std::size_t i = slotOf(record);
    for (; slots_[i] != kEmpty; i = (i + 1) & mask_) {
      if (slots_[i] == record)
        return false;
    }
    slots_[i] = record;
    ++count_;
    return true;
  }

  bool contains(std::int32_t record) const {
    if (record == kEmpty)
      return holdsEmptyMarker_;
    if (slots_.empty())
      return false;
    for (std::size_t i = slotOf(record);; i = (i + 1) & mask_) {
      if (slots_[i] == record)
        return true;
      if (slots_[i] == kEmpty)
        return false;
    }
  }

  // Empties the set; the table keeps its size when it is small.
  void clear() {
    if (count_ == 0 && !holdsEmptyMarker_)
      return;
    if (slots_.size() > kKeptSlots) {
      slots_.clear();
      slots_.shrink_to_fit();
      mask_ = 0;
    } else {
      std::fill(slots_.begin(), slots_.end(), kEmpty);
    }
    count_ = 0;
    holdsEmptyMarker_ = false;
  }

 private:
  static constexpr std::int32_t kEmpty = std::numeric_limits<std::int32_t>::min();
  static constexpr std::size_t kKeptSlots = 1 << 12;

  std::size_t slotOf(std::int32_t record) const {
    // Fibonacci hashing: the high bits of the product spread nearby numbers.
    const std::uint64_t product = static_cast<std::uint32_t>(record) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(product >> 32) & mask_;
  }

  void grow() {
    std::vector<std::int32_t> old(std::max<std::size_t>(16, 2 * slots_.size()), kEmpty);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (std::int32_t record : old) {
      if (record == kEmpty)
        continue;
      std::size_t i = slotOf(record);
      while (slots_[i] != kEmpty)
        i = (i + 1) & mask_;
      slots_[i] = record;
    }
  }

  std::vector<std::int32_t> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
  bool holdsEmptyMarker_ = false;
};
