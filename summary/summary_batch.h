// summary_batch: the summary entries of one indexing run.
//
// An indexing run (an area, or one listing of it) opens a batch; each listing
// whose new index has just been put in place is noted with noteIndexed(),
// which reads the index's words and identity at once (summary_store.h,
// recordListing); the batch merges them all into the summary when it ends,
// normally or by an error, under the summary lock. A run killed before that
// leaves the summary as it was: its entries for the replaced indexes no longer
// match their files, and searches open those indexes as before. A batch that
// grows past a quarter of a million words is committed early, so that the
// memory of a run stays bounded.
//
// noteIndexed() may be called from several threads; without an open batch it
// does nothing.
#pragma once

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

 private:
  SummaryBatch* outer_;
  std::mutex mutex_;
  std::vector<SummaryListing> listings_;
  std::size_t words_ = 0;  // the word hashes of listings_
};
