#include "summary/summary_batch.h"

#include "summary/summary_store.h"

namespace {

// A batch this large is committed at once, so that the memory of a run stays
// bounded however many listings its area has.
constexpr std::size_t kMaxPendingWords = std::size_t{1} << 16;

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

bool SummaryBatch::open() {
  std::lock_guard guard(openBatchMutex);
  return openBatch != nullptr;
}

void SummaryBatch::noteIndexed(std::string_view listingName) {
  if (!open())
    return;
  try {
    // Read without a lock held: runs of several listings at once read theirs
    // side by side.
    if (std::optional<SummaryListing> listing = summary_store::recordListing(listingName))
      add(std::move(*listing));
  } catch (...) {
    // Out of memory: the listing is simply not summarised.
  }
}

void SummaryBatch::noteIndexed(std::string_view listingName, int indexFd,
                               std::vector<std::uint64_t> wordHashes) {
  if (!open())
    return;
  try {
    if (std::optional<summary_format::FileIdentity> identity = openFileIdentity(indexFd))
      add({std::string(listingName), {*identity, std::move(wordHashes)}});
  } catch (...) {
    // Out of memory: the listing is simply not summarised.
  }
}

void SummaryBatch::add(SummaryListing listing) {
  std::vector<SummaryListing> full;
  {
    std::lock_guard guard(openBatchMutex);
    if (openBatch == nullptr)
      return;
    std::lock_guard batchGuard(openBatch->mutex_);
    openBatch->words_ += listing.words.hashes.size();
    openBatch->listings_.push_back(std::move(listing));
    if (openBatch->words_ > kMaxPendingWords && openBatch->outer_ == nullptr) {
      full.swap(openBatch->listings_);
      openBatch->words_ = 0;
    }
  }
  summary_store::commit(std::move(full));
}
