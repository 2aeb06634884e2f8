// distinct_records: the record numbers a chain walk has collected so far, so
// that each record number is reported once.
//
// Record numbers are table record numbers: small and dense. Those below
// kBitmapLimit are kept as bits (at most 2 MiB, grown as larger numbers
// appear); any other number (only a damaged or foreign file has them) goes
// to a hash set, so that a chain of such numbers is walked in linear time. After a walk, reset()
// clears exactly the bits the walk set, given the list of records it collected, so the cost of a
// walk stays proportional to its chain.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "index/record_hash_set.h"

class DistinctRecords {
 public:
  static constexpr std::int32_t kBitmapLimit = 1 << 24;
  // The bitmap starts at 16,384 records (2 KiB), the size of most listings,
  // so that a walk does not grow it step by step.
  static constexpr std::size_t kFirstWords = 256;

  DistinctRecords() = default;
  // A first-size bitmap is cleared and passes to the next set of the thread
  // (a search opens hundreds of index files, each with its set).
  ~DistinctRecords() {
    if (bits_.size() == kFirstWords) {
      std::fill(bits_.begin(), bits_.end(), 0);
      spareBits().swap(bits_);
    }
  }
  DistinctRecords(const DistinctRecords&) = delete;
  DistinctRecords& operator=(const DistinctRecords&) = delete;

  // True when the record was not in the set yet (it is now).
  bool add(std::int32_t record) {
    if (record < 0 || record >= kBitmapLimit)
      return addOther(record);
    const auto word = static_cast<std::size_t>(record) >> 6;
    if (word >= bits_.size()) {
      if (bits_.empty() && word < kFirstWords && spareBits().size() == kFirstWords)
        bits_.swap(spareBits());
      else
        bits_.resize(std::max({word + 1, 2 * bits_.size(), kFirstWords}), 0);
    }
    const std::uint64_t mask = std::uint64_t{1} << (record & 63);
    if ((bits_[word] & mask) != 0)
      return false;
    bits_[word] |= mask;
    return true;
  }

  // Empties the set; added must hold every record that add() accepted since
  // the last reset.
  void reset(const std::vector<std::int32_t>& added) {
    for (std::int32_t record : added) {
      if (record >= 0 && record < kBitmapLimit) {
        bits_[static_cast<std::size_t>(record) >> 6] &= ~(std::uint64_t{1} << (record & 63));
      }
    }
    others_.clear();
  }

 private:
  static std::vector<std::uint64_t>& spareBits() {
    thread_local std::vector<std::uint64_t> spare;
    return spare;
  }

  bool addOther(std::int32_t record) { return others_.insert(record); }

  std::vector<std::uint64_t> bits_;
  RecordHashSet others_;
};
