/*
 * Fills the set's probing table from a record list in one pass.
 */
#include "search/record_set.h"

RecordSet::RecordSet(const std::vector<std::int32_t>& records) {
  // Example: 5 records give 16 slots, so the table stays at most half full.
  std::size_t capacity = 8;
  while (capacity < 2 * records.size())
    capacity *= 2;
  slots_.assign(capacity, kEmpty);
  mask_ = capacity - 1;
  for (std::int32_t record : records) {
    if (record == kEmpty) {
      holdsEmptyMarker_ = true;
      continue;
    }
    std::size_t i = slotOf(record);
    while (slots_[i] != kEmpty && slots_[i] != record)
      i = (i + 1) & mask_;
    slots_[i] = record;
  }
}
