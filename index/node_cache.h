// node_cache: the images of the most recently used tree nodes.
//
// KeywordTree reads every node through this cache and writes every node
// through it. Each slot holds one node image (nodeSize bytes), the offset of
// the node it holds and an age. A look-up ages every slot in use by 1; the slot
// it hits, or the slot it fills, gets age 0. A miss takes the next slot never
// used, or else the oldest (the lowest-numbered one on a tie). Writes go to
// the file at once, so a slot never holds anything the file lacks and an
// eviction writes nothing.
#pragma once

#include <cstdint>
#include <vector>

class FileManager;

class NodeCache {
 public:
  NodeCache(FileManager& file, int slots, std::int32_t nodeSize);
  virtual ~NodeCache();
  NodeCache(const NodeCache&) = delete;
  NodeCache& operator=(const NodeCache&) = delete;

  // Copies the node at offset into buffer (nodeSize bytes); false when the
  // file could not give it.
  bool read(std::int32_t offset, unsigned char* buffer);
  // Copies buffer into the node's slot and writes it to the file at offset;
  // false when the write failed.
  bool write(std::int32_t offset, const unsigned char* buffer);

  // For tests: the slot holding the node at offset (-1 when none) and its age.
  int slotOf(std::int32_t offset) const;
  std::int32_t ageOf(int slot) const { return slots_[static_cast<std::size_t>(slot)].age; }

 private:
  struct Slot {
    std::int32_t offset = -1;
    std::int32_t age = 0;
  };

  int lookUp(std::int32_t offset);
  int takeSlot(std::int32_t offset);
  unsigned char* image(int slot) {
    return images_.data() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(nodeSize_);
  }

  FileManager& file_;  // not owned: the tree's file
  std::int32_t nodeSize_;
  std::vector<Slot> slots_;
  int used_ = 0;
  std::vector<unsigned char> images_;
};
