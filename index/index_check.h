// index_check: verifies an index file from its bytes, independently of the
// code that writes it. ndxtool check and the storage tests call it; ndxtool
// dump receives what it walks through an IndexVisitor.
//
// What is checked, in this order (the first violation ends the check):
//   file header   at least 12 bytes; nodeSize 266 or 90; end within the file
//   free ring     from offset 12 back to 12: magic, count within the node's
//                 capacity, entries sorted and not touching, ranges and nodes
//                 inside the used area, no node reached twice
//   tree header   the data of the block at `start`: version 512 (else the
//                 legacy root word), a sane key length and order
//   tree          every node a block of the node size, count 1..2M (at least M
//                 below the root), text keys zero-padded, keys strictly
//                 ascending under compareKeysNoCase, a node's children all -1
//                 or all nodes, every leaf at the same depth, entries equal to
//                 the number of keys
//   chains        every value a chain of 12-byte blocks ending with -1
//   blocks        no block reached twice, no two blocks or free ranges
//                 overlapping; when the ring is empty (as the indexer leaves
//                 it), the blocks cover 12 + nodeSize .. end without a gap and
//                 end is the file's length
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct IndexHeaderInfo {
  std::int64_t fileSize = 0;
  std::int32_t start = -1, end = -1, nodeSize = 0;
};

struct RingNodeInfo {
  std::int32_t offset = 0;
  std::int32_t magic = 0, count = 0, next = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;  // loc, space
};

struct TreeHeaderInfo {
  std::int32_t offset = -1;
  bool legacy = false;
  std::int32_t root = -1, version = 0, entries = 0, keyLength = 0, order = 0, minFill = 0,
               flags = 0;
};

class IndexVisitor {
 public:
  virtual ~IndexVisitor() = default;
  virtual void fileHeader(const IndexHeaderInfo&) {}
  virtual void ringNode(const RingNodeInfo&) {}
  virtual void treeHeader(const TreeHeaderInfo&) {}
  // Every tree node, when it is first reached (pre-order).
  virtual void treeNode(std::int32_t /*offset*/, int /*depth*/, std::int32_t /*count*/,
                        bool /*leaf*/) {}
  // Every key in ascending order, with the records of its chain in chain order.
  virtual void word(std::string_view /*key*/, std::int32_t /*head*/,
                    const std::vector<std::int32_t>& /*records*/) {}
};

struct IndexCheck {
  std::string problem;  // empty when every invariant holds
  std::int64_t words = 0;
  std::int64_t occurrences = 0;
  std::int64_t nodes = 0;
  int depth = 0;
  bool ok() const { return problem.empty(); }
};

IndexCheck checkIndex(const std::string& path, IndexVisitor* visitor = nullptr);
IndexCheck checkIndexBytes(const std::string& bytes, IndexVisitor* visitor = nullptr);
// The file header and the free-space ring only (the first two steps above,
// and no two of the ring's nodes and ranges overlapping): for a block file
// that holds no tree.
IndexCheck checkFreeSpace(const std::string& path);

// A key as printable text: bytes outside 32..126, the backslash and the
// double quote as \xNN.
std::string printableKey(std::string_view key);
