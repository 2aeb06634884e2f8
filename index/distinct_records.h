// distinct_records: the set of record numbers a chain walk has collected so
// far, so that each record number is reported once. Clearing is O(1) (a new
// generation), so one set serves every walk of an open index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class DistinctRecords {
 public:
  void clear() {
    ++generation_;
    size_ = 0;
  }

  // True when the record was not in the set yet (it is now).
  bool add(std::int32_t record) {
    if (2 * (size_ + 1) > slots_.size())
      grow();
    for (std::size_t i = slotOf(record);; i = (i + 1) & (slots_.size() - 1)) {
      Slot& slot = slots_[i];
      if (slot.generation != generation_) {
        slot = {generation_, record};
        ++size_;
        return true;
      }
      if (slot.record == record)
        return false;
    }
  }

 private:
  struct Slot {
    std::uint64_t generation = 0;
    std::int32_t record = 0;
  };

  std::size_t slotOf(std::int32_t record) const {
    const std::uint64_t h = static_cast<std::uint32_t>(record) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
  }

  void grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? 64 : 2 * old.size());
    const std::uint64_t current = generation_;
    ++generation_;  // every new slot is free
    size_ = 0;
    for (const Slot& slot : old) {
      if (slot.generation == current)
        add(slot.record);
    }
  }

  std::vector<Slot> slots_;
  std::uint64_t generation_ = 1;
  std::size_t size_ = 0;
};
