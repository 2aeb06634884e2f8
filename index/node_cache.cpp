#include "index/node_cache.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "index/file_manager.h"
#include "index/spare_block.h"

NodeCache::NodeCache(FileManager& file, int slots, std::int32_t nodeSize)
    : file_(file),
      nodeSize_(nodeSize),
      offsets_(static_cast<std::size_t>(slots), -1),
      lastUse_(static_cast<std::size_t>(slots), 0) {}

NodeCache::~NodeCache() {
  if (images_) {
    SpareBlock& spare = spareBlock<NodeCache>();
    spare.bytes = std::move(images_);
    spare.size = offsets_.size() * static_cast<std::size_t>(nodeSize_);
  }
}

const unsigned char* NodeCache::read(std::int32_t offset) {
  int slot = lookUp(offset);
  if (slot < 0) {
    if (offset < 0)
      return nullptr;
    slot = takeSlot(offset);
    if (!file_.readAt(offset, image(slot), static_cast<std::size_t>(nodeSize_))) {
      offsets_[static_cast<std::size_t>(slot)] = -1;  // holds nothing valid
      return nullptr;
    }
  }
  lastUse_[static_cast<std::size_t>(slot)] = lookUps_;
  return image(slot);
}

bool NodeCache::read(std::int32_t offset, unsigned char* buffer) {
  const unsigned char* node = read(offset);
  if (node == nullptr)
    return false;
  std::memcpy(buffer, node, static_cast<std::size_t>(nodeSize_));
  return true;
}

bool NodeCache::write(std::int32_t offset, const unsigned char* buffer) {
  int slot = lookUp(offset);
  if (slot < 0) {
    if (offset < 0)
      return false;
    slot = takeSlot(offset);
  }
  lastUse_[static_cast<std::size_t>(slot)] = lookUps_;
  std::memcpy(image(slot), buffer, static_cast<std::size_t>(nodeSize_));
  if (!file_.writeAt(offset, image(slot), static_cast<std::size_t>(nodeSize_))) {
    offsets_[static_cast<std::size_t>(slot)] = -1;  // the file does not hold this image
    return false;
  }
  return true;
}

int NodeCache::slotOf(std::int32_t offset) const {
  for (int i = 0; i < used_; ++i) {
    if (offsets_[static_cast<std::size_t>(i)] == offset)
      return i;
  }
  return -1;
}

// Counts the look-up (every slot in use grows one older) and returns the slot
// holding offset, or -1.
int NodeCache::lookUp(std::int32_t offset) {
  ++lookUps_;
  if (offset < 0)
    return -1;
  for (int i = 0; i < used_; ++i) {
    if (offsets_[static_cast<std::size_t>(i)] == offset)
      return i;
  }
  return -1;
}

// A slot for a node not held: the next one never used, else the oldest. The
// file's page cache already shows every write to the read that follows, so
// nothing needs to be pushed to the operating system before an eviction.
int NodeCache::takeSlot(std::int32_t offset) {
  int slot;
  if (used_ < static_cast<int>(offsets_.size())) {
    slot = newSlot();
  } else {
    slot = 0;
    for (int i = 1; i < used_; ++i) {
      if (lastUse_[static_cast<std::size_t>(i)] < lastUse_[static_cast<std::size_t>(slot)])
        slot = i;
    }
  }
  offsets_[static_cast<std::size_t>(slot)] = offset;
  return slot;
}

// The next slot never used; the first one brings the images of all slots.
int NodeCache::newSlot() {
  if (!images_) {
    const std::size_t size = offsets_.size() * static_cast<std::size_t>(nodeSize_);
    SpareBlock& spare = spareBlock<NodeCache>();
    if (spare.bytes && spare.size == size) {
      images_ = std::move(spare.bytes);
    } else {
      images_ = std::make_unique_for_overwrite<unsigned char[]>(size);
    }
  }
  return used_++;
}
