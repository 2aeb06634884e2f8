// free_space_ring: the free-space record of an index file (file_manager.h
// draws the file): a ring of FreeSpaceNode records (free_space_node.h), the
// first one at offset 12, through which FileManager hands out and takes back
// its blocks.
#pragma once

#include <cstdint>

#include "index/free_space_node.h"

class FileManager;

// The free-space ring: one variant per node layout. Only the current node is
// held in memory; moving along the ring loads the next node over the image.
class FreeSpaceList {
 public:
  virtual ~FreeSpaceList() = default;
  // Hands out a block for n data bytes; returns its data offset.
  virtual std::int32_t allocate(std::int32_t size) = 0;
  // Takes back the block whose data starts at offset.
  virtual void deallocate(std::int32_t offset) = 0;
  virtual std::int32_t nodeSize() const = 0;
  // True when the ring is the node at 12 alone and holds no range: every
  // block then comes from the end of the used area.
  virtual bool empty() const = 0;
};

// The ring over one node layout. Every algorithm follows the node chain from
// the current node; a walk longer than the number of nodes the file could hold
// means the ring is damaged and ends with an InternalError instead of looping.
class FreeSpaceRing : public FreeSpaceList {
 public:
  // create: write a fresh node at offset 12; otherwise load the node there.
  FreeSpaceRing(FileManager& file, const FreeSpaceLayout& layout, bool create);

  std::int32_t allocate(std::int32_t size) override;
  void deallocate(std::int32_t offset) override;
  std::int32_t nodeSize() const override { return node_.layout().nodeSize; }
  bool empty() const override;

 private:
  void load(std::int32_t offset);
  void save();
  void loadNext(std::int64_t& steps);
  void unlinkEmptied();
  void giveBack(std::int32_t loc, std::int32_t space);
  void addNode(std::int32_t loc, std::int32_t space);

  FileManager& file_;  // not owned: the list belongs to it
  std::int32_t current_;
  FreeSpaceNode node_;
};
