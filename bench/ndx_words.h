// ndx_words: reads every word and its record list out of one keyword index
// file, for the search benchmark's baseline (which must be given exactly the
// keys that the index holds). The index checker walks the file (index_check.h),
// so a damaged file gives an error, not a hang.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IndexWord {
  std::string key;                    // ASCII letters upper-cased, at most 16 bytes
  std::vector<std::int32_t> records;  // ascending; distinct unless EveryOccurrence
};

// Which record numbers a word's chain gives: each record once, or one per
// chain node (a word twice in a record gives that record twice).
enum class ChainRecords { Distinct, EveryOccurrence };

// All words of the index file at `path`, in key order. Throws
// std::runtime_error naming the file when it cannot be read or is damaged.
std::vector<IndexWord> readIndexWords(const std::string& path,
                                      ChainRecords records = ChainRecords::Distinct);
