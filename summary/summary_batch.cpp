#include "summary/summary_batch.h"

#include "summary/summary_store.h"

namespace {

std::mutex openBatchMutex;
SummaryBatch* openBatch = nullptr;

}  // namespace

SummaryBatch::SummaryBatch() {
  std::lock_guard guard(openBatchMutex);
  outer_ = openBatch;
  openBatch = this;
}

SummaryBatch::~SummaryBatch() {
  {
    std::lock_guard guard(openBatchMutex);
    openBatch = outer_;
  }
  if (outer_ != nullptr) {
    // A run inside a run (the menu's whole-host action): the outer batch commits.
    std::lock_guard guard(outer_->mutex_);
    for (SummaryListing& listing : listings_)
      outer_->listings_.push_back(std::move(listing));
    return;
  }
  try {
    summary_store::commit(std::move(listings_));
  } catch (...) {
    // Out of memory while merging: the summary stays as it was.
  }
}

void SummaryBatch::noteIndexed(std::string_view listingName) {
  {
    std::lock_guard guard(openBatchMutex);
    if (openBatch == nullptr)
      return;
  }
  try {
    // Read without a lock held: runs of several listings at once read theirs
    // side by side.
    std::optional<SummaryListing> listing = summary_store::recordListing(listingName);
    if (!listing)
      return;
    std::lock_guard guard(openBatchMutex);
    if (openBatch == nullptr)
      return;
    std::lock_guard batchGuard(openBatch->mutex_);
    openBatch->listings_.push_back(std::move(*listing));
  } catch (...) {
    // Out of memory: the listing is simply not summarised.
  }
}
