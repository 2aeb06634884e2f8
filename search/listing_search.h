// listing_search: the hits of a request's groups in one listing's index.
//
// The hits of a listing are the union, over the groups in request order, of
// the records that hold every required word of the group and no excluded
// word; each record once, with the first required word of the first group
// that matched it.
//
// The work is bounded by the distinct words, not by how often they are named:
// each distinct word is looked up in the tree once and each distinct chain
// (two words can share one: keys compare on 16 characters) is read once per
// listing. A group walks the records of its required chain that has the
// fewest records not yet hit, and drops from that list every record that is
// hit, so that no record is found twice. Membership in the other chains is a
// hash set, built once per chain when first asked.
//
// Index reads happen in the order in which a plain evaluation makes them,
// less the chain reads that cannot change the answer: for each group in turn,
// its required words are looked up until one is missing (the group then has
// no hits and reads no chain), then its excluded words. A group one of whose
// required chains, read for an earlier group, has no record left that no
// group hit adds nothing and reads no chain; otherwise the chains of its
// required words are read, and those of its excluded words only when some
// record not yet hit holds every required word. A damaged index therefore
// fails with the same error at the same point, unless the damage lies only in
// what is not read (as in the chains of words no group names).
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "index/record_hash_set.h"
#include "search/query.h"

class IndexFile;

class ListingSearch {
 public:
  using Hit = std::pair<std::int32_t, WordId>;  // record, the word that matched it

  // The hits of the groups in the open index, in ascending record order. The
  // result stays valid until the next call.
  const std::vector<Hit>& run(const QuerySet& query, IndexFile& index);
  // The hits of the last run, handed over.
  std::vector<Hit> takeHits() { return std::move(hits_); }

 private:
  static constexpr std::int32_t kNoChain = -1;
  static constexpr std::int32_t kUnknown = -2;

  struct Chain {
    std::int32_t head = -1;
    bool read = false;
    std::vector<std::int32_t> records;  // distinct, chain order reversed (nearly ascending)
    std::optional<std::vector<std::int32_t>> remaining;  // once walked: records not yet hit
    std::optional<RecordHashSet> members;                // all records of the chain, once asked
  };

  std::int32_t chainOf(const QuerySet& query, WordId word, IndexFile& index);
  void readChain(std::int32_t chain, IndexFile& index);
  const RecordHashSet& members(std::int32_t chain);
  bool exhausted() const;
  void collect(const QuerySet& query, const QuerySet::Group& group, bool lastGroup,
               IndexFile& index);
  void reset();

  std::vector<std::int32_t> wordChain_;  // by word: chain number, kNoChain or kUnknown
  std::vector<WordId> wordsAsked_;       // the words whose entry is set
  std::vector<Chain> chains_;
  std::unordered_map<std::int32_t, std::int32_t> chainByHead_;
  std::vector<std::int32_t> required_;  // scratch: chains of one group
  std::vector<std::int32_t> excluded_;
  std::vector<const RecordHashSet*> others_;
  std::vector<const RecordHashSet*> excludedSets_;
  std::vector<char> holdsAll_;  // scratch: per record walked, it holds every required word
  RecordHashSet hitRecords_;
  std::vector<Hit> hits_;
};
