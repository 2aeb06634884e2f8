#include "index/free_space_ring.h"

#include "index/coding.h"
#include "index/file_manager.h"
#include "kstbase/check.h"

FreeSpaceRing::FreeSpaceRing(FileManager& file, const FreeSpaceLayout& layout, bool create)
    : file_(file), node_(layout) {
  current_ = FileManager::kFirstNode;
  if (create) {
    node_.reset(FileManager::kFirstNode);
    save();
  } else {
    load(FileManager::kFirstNode);
  }
}

bool FreeSpaceRing::empty() const {
  return current_ == FileManager::kFirstNode && node_.next == current_ && node_.count == 0;
}

// Loads the node at offset over the image and makes it current.
void FreeSpaceRing::load(std::int32_t offset) {
  unsigned char bytes[FileManager::kNodeSize];
  file_.readOrThrow(offset, bytes, static_cast<std::size_t>(nodeSize()));
  node_.decode(bytes);
  current_ = offset;
  if (node_.magic != node_.layout().magic) {
    throw InternalError(formatMessage("[MAGIC] Bad magic number: %ld (should be %ld)", node_.magic,
                                      node_.layout().magic));
  }
  if (!node_.countInRange()) {
    throw InternalError(
        formatMessage("[FLIST] Bad free list node at %ld: count %ld", offset, node_.count));
  }
}

void FreeSpaceRing::save() {
  unsigned char bytes[FileManager::kNodeSize];
  node_.encode(bytes);
  file_.writeOrThrow(current_, bytes, static_cast<std::size_t>(nodeSize()));
}

// Moves to the next node of the ring, counting the step against the most
// nodes the file could hold.
void FreeSpaceRing::loadNext(std::int64_t& steps) {
  if (++steps > file_.size() / nodeSize() + 1) {
    throw InternalError(formatMessage("[FLIST] Free list loops at %ld", current_, 0));
  }
  load(node_.next);
}

// Takes the first range that fits from the first node along the ring that has
// one; when none has, cuts the block from the end of the used area.
std::int32_t FreeSpaceRing::allocate(std::int32_t size) {
  KST_CHECK(size >= 0);
  std::uint32_t len = (static_cast<std::uint32_t>(size) + 7) & ~3u;
  const std::int32_t startNode = current_;
  std::int64_t steps = 0;
  int i = node_.firstFit(len);
  while (i < 0 && node_.next != startNode) {
    loadNext(steps);
    i = node_.firstFit(len);
  }
  std::int32_t block;
  if (i < 0) {
    block = file_.cutFromEnd(len);
  } else {
    block = node_.loc[i];
    const std::uint32_t rest = static_cast<std::uint32_t>(node_.space[i]) - len;
    node_.space[i] = static_cast<std::int32_t>(rest);
    if (rest >= 8) {
      node_.loc[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(block) + len);
    } else {
      len += rest;
      node_.removeEntry(i);
    }
    if (node_.count > 0 || (current_ == FileManager::kFirstNode && node_.next == current_)) {
      save();
    } else {
      unlinkEmptied();
    }
  }
  file_.writeWord(block, static_cast<std::int32_t>(len));
  return block + 4;
}

// Removes the current, emptied node from the ring and gives its place back.
// The node at 12 stays: its successor is copied into it instead.
void FreeSpaceRing::unlinkEmptied() {
  std::int32_t freed;
  if (current_ == FileManager::kFirstNode) {
    freed = node_.next;
    load(freed);
    current_ = FileManager::kFirstNode;
    save();
  } else {
    freed = current_;
    const std::int32_t after = node_.next;
    load(FileManager::kFirstNode);
    std::int64_t steps = 0;
    while (node_.next != freed)
      loadNext(steps);
    node_.next = after;
    save();
  }
  giveBack(freed, nodeSize());
}

void FreeSpaceRing::deallocate(std::int32_t offset) {
  const std::int32_t length = file_.readWord(offset - 4);
  giveBack(offset - 4, length);
}

// A range at the end of the used area lowers `end`; any other range is offered
// to the nodes of the ring in turn, and a new node is added when all are full.
void FreeSpaceRing::giveBack(std::int32_t loc, std::int32_t space) {
  if (std::int64_t{loc} + space >= file_.end()) {
    file_.setEnd(loc);
    return;
  }
  const std::int32_t startNode = current_;
  std::int64_t steps = 0;
  for (;;) {
    if (node_.deallocate(loc, space)) {
      save();
      return;
    }
    if (node_.next == startNode)
      break;
    loadNext(steps);
  }
  addNode(loc, space);
}

// Every node is full: a block of nodeSize - 4 bytes becomes a new node (from
// its length word on), linked in behind the node that is current after that
// allocation, and takes the range.
void FreeSpaceRing::addNode(std::int32_t loc, std::int32_t space) {
  const std::int32_t added = allocate(nodeSize() - 4) - 4;
  const std::int32_t previousNext = node_.next;
  node_.next = added;
  save();
  current_ = added;
  node_.reset(previousNext);
  KST_CHECK_AT(node_.deallocate(loc, space), "FILEMGR", __LINE__);
  save();
}
