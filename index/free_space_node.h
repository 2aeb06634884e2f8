// free_space_node: the image of one FreeSpaceNode, the record in which
// FileManager keeps free ranges of its file (file_manager.h draws the file).
//
// Two layouts exist, chosen by the file header's nodeSize:
//
//   266-byte node (made by this system)     90-byte node (accepted on open)
//     0  magic  uint16  0x1235                0  magic  uint16  0x1234
//     2  loc    int32[32]                     2  loc    int32[10]
//   130  space  int32[32]                    42  space  int32[10]
//   258  count  int32                        82  count  int32
//   262  next   int32                        86  next   int32
//
// Entry i < count is one free range: space[i] bytes from offset loc[i], a
// whole former block with its length word. Entries are sorted by loc and
// neighbouring ranges inside one node are merged. Entries at and beyond count
// mean nothing; a fresh node has them all 0. next is the next node of the ring.
#pragma once

#include <cstdint>

struct FreeSpaceLayout {
  std::int32_t nodeSize;
  std::int32_t capacity;
  std::uint16_t magic;
  std::int32_t spaceAt;  // loc[] is always at 2
  std::int32_t countAt;
  std::int32_t nextAt;
};

inline constexpr FreeSpaceLayout kFreeSpaceLayout266{266, 32, 0x1235, 130, 258, 262};
inline constexpr FreeSpaceLayout kFreeSpaceLayout90{90, 10, 0x1234, 42, 82, 86};

class FreeSpaceNode {
 public:
  static constexpr int kMaxCapacity = 32;

  explicit FreeSpaceNode(const FreeSpaceLayout& layout) : layout_(&layout) {}

  const FreeSpaceLayout& layout() const { return *layout_; }

  // A fresh node: the layout's magic, count 0, every entry 0, the given next.
  void reset(std::int32_t next);
  // From / to the node's bytes in the file (layout().nodeSize of them).
  // decode() keeps whatever count it finds; check it with countInRange().
  void decode(const unsigned char* bytes);
  void encode(unsigned char* bytes) const;
  bool countInRange() const { return count >= 0 && count <= layout_->capacity; }

  // The first entry whose range holds at least len bytes (unsigned sizes), or -1.
  int firstFit(std::uint32_t len) const;
  // Removes entry i; the entries behind it move down one place.
  void removeEntry(int i);
  // Offers a free range to this node: it joins an entry it touches (an entry it
  // follows, merging the next entry too when the gap closes; or an entry it
  // precedes), or enters as a new entry in loc order. False when the node is
  // full and the range touches no entry.
  bool deallocate(std::int32_t loc, std::int32_t space);

  std::uint16_t magic = 0;
  std::int32_t loc[kMaxCapacity] = {};
  std::int32_t space[kMaxCapacity] = {};
  std::int32_t count = 0;
  std::int32_t next = 0;

 private:
  const FreeSpaceLayout* layout_;  // not owned: one of the two constants above
};
