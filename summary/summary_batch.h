// summary_batch: the summary entries of one indexing run.
//
// An indexing run (an area, or one listing of it) opens a batch; each listing
// whose new index has just been put in place is noted with noteIndexed():
// either with the words its build kept in memory and the descriptor of the
// file just renamed into place (its identity by fstat, after the rename, which
// changes the status-change time), or, without them, by reading the index's
// words and identity at once (summary_store.h, recordListing). The batch merges them all into the
// summary when it ends, normally or by an error, under the summary lock. A run killed before that
// leaves the summary as it was: its entries for the replaced indexes no longer
// match their files, and searches open those indexes as before. A batch that
// grows past 65,536 words is committed early, so that the
// memory of a run stays bounded.
//
// noteIndexed() may be called from several threads; without an open batch it
// does nothing.
#pragma once

#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "summary/summary_writer.h"

class SummaryBatch {
 public:
  SummaryBatch();
  // Commits (summary_store::commit), swallowing every error.
  ~SummaryBatch();
  SummaryBatch(const SummaryBatch&) = delete;
  SummaryBatch& operator=(const SummaryBatch&) = delete;

  // Records the listing's index as it is now, into the open batch.
  static void noteIndexed(std::string_view listingName);
  // Records the index open at indexFd, which has just been put in place under
  // the listing's name; wordHashes are the hashes of every key of its tree
  // (listing_words.h, wordMapHashes).
  static void noteIndexed(std::string_view listingName, int indexFd,
                          std::vector<std::uint64_t> wordHashes);

 private:
  static bool open();
  static void add(SummaryListing listing);

  SummaryBatch* outer_;
  std::mutex mutex_;
  std::vector<SummaryListing> listings_;
  std::size_t words_ = 0;  // the word hashes of listings_
};
