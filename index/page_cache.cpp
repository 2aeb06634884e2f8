#include "index/page_cache.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kstbase/fd_io.h"

namespace {

// Room for 16 pages at once; the index grows with the pages in use.
constexpr std::size_t kInitialBuckets = 32;
constexpr std::size_t kInitialSlots = 16;

// Page buffers of caches that were destroyed, for the next cache of the same
// thread: an area run opens one index file after the other, and each would
// otherwise allocate and free its pages anew.
constexpr std::size_t kMaxSparePages = 64;

std::vector<std::unique_ptr<unsigned char[]>>& sparePages() {
  thread_local std::vector<std::unique_ptr<unsigned char[]>> spare;
  return spare;
}

std::unique_ptr<unsigned char[]> newPage() {
  auto& spare = sparePages();
  if (spare.empty())
    return std::make_unique_for_overwrite<unsigned char[]>(PageCache::kPageSize);
  std::unique_ptr<unsigned char[]> page = std::move(spare.back());
  spare.pop_back();
  return page;
}

}  // namespace

PageCache::PageCache(int fd, std::int64_t diskSize, std::size_t maxPages, bool writable)
    : fd_(fd),
      writable_(writable),
      diskSize_(diskSize),
      size_(diskSize),
      maxPages_(std::max<std::size_t>(maxPages, 2)),
      buckets_(kInitialBuckets, -1) {
  std::fill(std::begin(recent_), std::end(recent_), -1);
}

PageCache::~PageCache() {
  auto& spare = sparePages();
  for (Slot& slot : slots_) {
    if (spare.size() >= kMaxSparePages)
      break;
    if (slot.data)
      spare.push_back(std::move(slot.data));
  }
}

bool PageCache::readPages(std::int64_t offset, void* buffer, std::size_t count) {
  if (offset < 0 || offset > size_ || static_cast<std::int64_t>(count) > size_ - offset) {
    return false;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const std::int64_t page = offset / static_cast<std::int64_t>(kPageSize);
    const std::size_t within = static_cast<std::size_t>(offset % kPageSize);
    const std::size_t piece = std::min(count, kPageSize - within);
    Slot* slot = pageSlot(page);
    if (slot == nullptr)
      return false;
    std::memcpy(out, slot->data.get() + within, piece);
    out += piece;
    offset += static_cast<std::int64_t>(piece);
    count -= piece;
  }
  return true;
}

bool PageCache::writePages(std::int64_t offset, const void* buffer, std::size_t count) {
  if (!writable_ || offset < 0)
    return false;
  const auto* in = static_cast<const unsigned char*>(buffer);
  while (count > 0) {
    const std::int64_t page = offset / static_cast<std::int64_t>(kPageSize);
    const std::size_t within = static_cast<std::size_t>(offset % kPageSize);
    const std::size_t piece = std::min(count, kPageSize - within);
    Slot* slot = pageSlot(page);
    if (slot == nullptr)
      return false;
    std::memcpy(slot->data.get() + within, in, piece);
    slot->dirty = true;
    in += piece;
    offset += static_cast<std::int64_t>(piece);
    count -= piece;
    size_ = std::max(size_, offset);
  }
  return true;
}

bool PageCache::flush() {
  if (!writable_)
    return true;
  std::vector<Slot*> dirty;
  for (Slot& slot : slots_) {
    if (slot.page >= 0 && slot.dirty)
      dirty.push_back(&slot);
  }
  std::sort(dirty.begin(), dirty.end(),
            [](const Slot* a, const Slot* b) { return a->page < b->page; });
  bool ok = true;
  for (Slot* slot : dirty)
    ok = writeBack(*slot) && ok;
  return ok;
}

PageCache::Slot* PageCache::pageSlot(std::int64_t page) {
  int index = lookup(page);
  if (index < 0) {
    Slot* loaded = loadPage(page);
    if (loaded == nullptr)
      return nullptr;
    index = static_cast<int>(loaded - slots_.data());
  }
  recent_[page % kRecent] = index;
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  slot.used = true;
  return &slot;
}

// Takes a free or the least recently used slot and fills it with the page:
// from the file where the page overlaps the length on disk, zeros elsewhere.
PageCache::Slot* PageCache::loadPage(std::int64_t page) {
  const int index = victimSlot();
  if (index < 0)
    return nullptr;
  Slot& slot = slots_[static_cast<std::size_t>(index)];
  if (slot.page >= 0) {
    eraseIndex(slot.page);
    slot.page = -1;
  }
  if (!slot.data)
    slot.data = newPage();
  const std::int64_t start = page * static_cast<std::int64_t>(kPageSize);
  std::size_t onDisk = 0;
  if (start < diskSize_) {
    onDisk = static_cast<std::size_t>(std::min<std::int64_t>(kPageSize, diskSize_ - start));
    if (!preadFully(fd_, slot.data.get(), onDisk, start))
      return nullptr;
  }
  std::memset(slot.data.get() + onDisk, 0, kPageSize - onDisk);
  slot.page = page;
  slot.dirty = false;
  insertIndex(page, index);
  return &slot;
}

// A new slot while fewer than maxPages_ exist, else the next slot under the
// clock hand that was not used since the hand last passed it (the hand clears
// the marks it passes): a page in use stays. The victim is written back first
// when dirty; -1 when that write-back failed.
int PageCache::victimSlot() {
  if (slots_.size() < maxPages_) {
    if (slots_.empty())
      slots_.reserve(std::min(maxPages_, kInitialSlots));
    slots_.emplace_back();
    if (2 * slots_.size() > buckets_.size())
      rehash(2 * buckets_.size());
    return static_cast<int>(slots_.size() - 1);
  }
  while (slots_[hand_].used) {
    slots_[hand_].used = false;
    hand_ = (hand_ + 1) % slots_.size();
  }
  const std::size_t victim = hand_;
  hand_ = (hand_ + 1) % slots_.size();
  Slot& slot = slots_[victim];
  if (slot.dirty && !writeBack(slot))
    return -1;
  return static_cast<int>(victim);
}

bool PageCache::writeBack(Slot& slot) {
  const std::int64_t start = slot.page * static_cast<std::int64_t>(kPageSize);
  const std::size_t length =
      static_cast<std::size_t>(std::min<std::int64_t>(kPageSize, size_ - start));
  if (pwriteFully(fd_, slot.data.get(), length, start) != length)
    return false;
  slot.dirty = false;
  diskSize_ = std::max(diskSize_, start + static_cast<std::int64_t>(length));
  return true;
}

std::size_t PageCache::bucketOf(std::int64_t page) const {
  const auto h = static_cast<std::uint64_t>(page) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 32) & (buckets_.size() - 1);
}

// A page index of the given size (a power of two) over the slots held.
void PageCache::rehash(std::size_t buckets) {
  buckets_.assign(buckets, -1);
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].page >= 0)
      insertIndex(slots_[i].page, static_cast<int>(i));
  }
}

int PageCache::lookup(std::int64_t page) const {
  for (std::size_t b = bucketOf(page);; b = (b + 1) & (buckets_.size() - 1)) {
    const int index = buckets_[b];
    if (index < 0)
      return -1;
    if (slots_[static_cast<std::size_t>(index)].page == page)
      return index;
  }
}

void PageCache::insertIndex(std::int64_t page, int slot) {
  std::size_t b = bucketOf(page);
  while (buckets_[b] >= 0)
    b = (b + 1) & (buckets_.size() - 1);
  buckets_[b] = slot;
}

// Removes the page's bucket and shifts later members of its probe run back,
// so that every lookup still finds its page without tombstones.
void PageCache::eraseIndex(std::int64_t page) {
  const std::size_t mask = buckets_.size() - 1;
  std::size_t hole = bucketOf(page);
  while (slots_[static_cast<std::size_t>(buckets_[hole])].page != page)
    hole = (hole + 1) & mask;
  buckets_[hole] = -1;
  for (std::size_t b = (hole + 1) & mask; buckets_[b] >= 0; b = (b + 1) & mask) {
    const std::size_t home = bucketOf(slots_[static_cast<std::size_t>(buckets_[b])].page);
    // Move the entry into the hole when its home does not lie in (hole, b].
    const bool homeBetween = hole < b ? (home > hole && home <= b) : (home > hole || home <= b);
    if (!homeBetween) {
      buckets_[hole] = buckets_[b];
      buckets_[b] = -1;
      hole = b;
    }
  }
}
