#include "index/read_cache.h"

#include <algorithm>
#include <cstring>

#include "index/spare_block.h"
#include "kstbase/fd_io.h"

namespace {

constexpr std::size_t kFirstCapacity = 64 * 1024;

}  // namespace

ReadCache::ReadCache(int fd) : fd_(fd) {
  SpareBlock& spare = spareBlock<ReadCache>();
  bytes_ = std::move(spare.bytes);
  capacity_ = bytes_ ? spare.size : 0;
}

ReadCache::~ReadCache() {
  SpareBlock& spare = spareBlock<ReadCache>();
  if (bytes_ && capacity_ >= spare.size) {
    spare.bytes = std::move(bytes_);
    spare.size = capacity_;
  }
}

bool ReadCache::read(std::int64_t offset, void* buffer, std::size_t count) {
  if (offset < 0 || (end_ >= 0 && offset + static_cast<std::int64_t>(count) > end_))
    return false;
  const Extent* extent = find(offset, count);
  if (extent == nullptr)
    extent = load(offset, count);
  if (extent == nullptr)
    return false;
  if (count < kExactRead)
    ++served_;
  std::memcpy(buffer, bytes_.get() + extent->at + static_cast<std::size_t>(offset - extent->offset),
              count);
  return true;
}

// The extent holding the whole range: the one that served the last read
// first (chain nodes lie near each other), then the newest first.
const ReadCache::Extent* ReadCache::find(std::int64_t offset, std::size_t count) {
  auto holds = [&](const Extent& e) {
    return offset >= e.offset && offset + static_cast<std::int64_t>(count) <=
                                     e.offset + static_cast<std::int64_t>(e.length);
  };
  if (last_ < extents_.size() && holds(extents_[last_]))
    return &extents_[last_];
  for (std::size_t i = extents_.size(); i-- > 0;) {
    if (holds(extents_[i])) {
      last_ = i;
      return &extents_[i];
    }
  }
  return nullptr;
}

// Reads the range (widened to a window for small reads, see the header) into
// a new extent; nullptr when the range is not wholly in the file.
const ReadCache::Extent* ReadCache::load(std::int64_t offset, std::size_t count) {
  std::int64_t start = offset;
  std::size_t length = count;
  if (count < kExactRead) {
    if (served_ == 1)
      window_ = std::max(window_ / 2, kFirstWindow);
    else if (served_ * 2048 >= window_)
      window_ = std::min(2 * window_, kMaxWindow);
    served_ = 0;
    length = window_;
    start = std::max<std::int64_t>(
        0, offset + static_cast<std::int64_t>(count) - static_cast<std::int64_t>(length));
  }
  if (end_ >= 0)
    length = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(length), end_ - start));
  unsigned char* into = room(length);
  std::size_t got = 0;
  while (got < length) {
    ++reads_;
    const long n = preadSome(fd_, into + got, length - got, start + static_cast<std::int64_t>(got));
    if (n < 0)
      return nullptr;
    if (n == 0) {
      end_ = start + static_cast<std::int64_t>(got);
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  if (start + static_cast<std::int64_t>(got) < offset + static_cast<std::int64_t>(count))
    return nullptr;
  extents_.push_back({start, used_, got});
  used_ += got;
  last_ = extents_.size() - 1;
  return &extents_.back();
}

// Space for length more bytes behind the extents; drops every extent when
// they would hold more than kMaxBytes.
unsigned char* ReadCache::room(std::size_t length) {
  if (used_ + length > kMaxBytes) {
    extents_.clear();
    used_ = 0;
  }
  if (used_ + length > capacity_) {
    std::size_t capacity = std::max(capacity_, kFirstCapacity);
    while (capacity < used_ + length)
      capacity *= 2;
    auto bytes = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    if (used_ > 0)
      std::memcpy(bytes.get(), bytes_.get(), used_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  return bytes_.get() + used_;
}
