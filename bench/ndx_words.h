// ndx_words: reads every word and its record list out of one keyword index
// file, for the search benchmark's baseline (which must be given exactly the
// keys that the index holds).
//
// The walk follows the file layout directly: the tree header at the file's
// first block (its offset is the header's first word), 488-byte tree nodes
// (count, 21 child offsets, 20 values, 20 keys of 16 bytes), and 8-byte chain
// nodes (next, record). Every offset is checked against the file size and
// every walk is bounded, so a damaged file gives an error, not a hang.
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

// All words of the index file at `path` (a Linux path), in key order. Throws
// std::runtime_error naming the file when it cannot be read or is damaged.
std::vector<IndexWord> readIndexWords(const std::string& path,
                                      ChainRecords records = ChainRecords::Distinct);
