// record_set: a set of record numbers for membership tests, built once from
// a term's record list and then only asked. Open addressing with linear
// probing in a power-of-two table at most half full, so a test costs O(1) and
// building costs one pass over the list: evaluating a group stays linear in
// the lengths of its occurrence chains.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

class RecordSet {
 public:
  explicit RecordSet(const std::vector<std::int32_t>& records);

  bool contains(std::int32_t record) const {
    if (record == kEmpty)
      return holdsEmptyMarker_;
    for (std::size_t i = slotOf(record);; i = (i + 1) & mask_) {
      if (slots_[i] == record)
        return true;
      if (slots_[i] == kEmpty)
        return false;
    }
  }

 private:
  // Marks a free slot; the record number with this value is kept aside.
  static constexpr std::int32_t kEmpty = std::numeric_limits<std::int32_t>::min();

  std::size_t slotOf(std::int32_t record) const {
    // Fibonacci hashing: the high bits of the product spread nearby numbers.
    std::uint64_t product = static_cast<std::uint32_t>(record) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(product >> 32) & mask_;
  }

  std::vector<std::int32_t> slots_;
  std::size_t mask_ = 0;
  bool holdsEmptyMarker_ = false;
};
