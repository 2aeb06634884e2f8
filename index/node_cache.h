// node_cache: the images of the most recently used tree nodes.
//
// KeywordTree reads every node through this cache and writes every node
// through it. Each slot holds one node image (nodeSize bytes), the offset of
// the node it holds and its age: the number of look-ups since the slot was
// last hit or filled (kept as the look-up count of that moment, so a look-up
// costs no pass over the slots to age them). A miss takes the next slot never
// used, or else the oldest (the lowest-numbered one on a tie). Writes go to
// the file at once, so a slot never holds anything the file lacks and an
// eviction writes nothing.
//
// read() hands out the slot's image itself, not a copy: the pointer is valid
// until the next read() or write(), which may give the slot to another node.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class FileManager;

class NodeCache {
 public:
  NodeCache(FileManager& file, int slots, std::int32_t nodeSize);
  virtual ~NodeCache();
  NodeCache(const NodeCache&) = delete;
  NodeCache& operator=(const NodeCache&) = delete;

  // The image of the node at offset (nodeSize bytes, see above); nullptr when
  // the file could not give it.
  const unsigned char* read(std::int32_t offset);
  // Copies the node at offset into buffer; false when the file could not give it.
  bool read(std::int32_t offset, unsigned char* buffer);
  // Copies buffer into the node's slot and writes it to the file at offset;
  // false when the write failed.
  bool write(std::int32_t offset, const unsigned char* buffer);

  // For tests: the slot holding the node at offset (-1 when none) and its age.
  int slotOf(std::int32_t offset) const;
  std::int64_t ageOf(int slot) const { return lookUps_ - lastUse_[static_cast<std::size_t>(slot)]; }

 private:
  int lookUp(std::int32_t offset);
  int takeSlot(std::int32_t offset);
  int newSlot();
  unsigned char* image(int slot) {
    return images_.get() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(nodeSize_);
  }

  FileManager& file_;  // not owned: the tree's file
  std::int32_t nodeSize_;
  // Per slot: the offset of the node held (-1: none), the look-up count when
  // it was last hit or filled, and the node image. The images of all slots are
  // one block, taken when the first slot is (a search reads a few nodes of each
  // of hundreds of files): the block the thread's last destroyed cache of the
  // same size left, or a new one. Apart, so that a look-up scans offsets only.
  std::vector<std::int32_t> offsets_;
  std::vector<std::int64_t> lastUse_;
  std::unique_ptr<unsigned char[]> images_;
  int used_ = 0;
  std::int64_t lookUps_ = 0;
};
