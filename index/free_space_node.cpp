/*
 * Converts a FreeSpaceNode between its bytes in the file and its fields, using the layout's
 * offsets for the space, count and next words. It also keeps the node's (loc, space) entries.
 * firstFit answers the first entry large enough for a block. deallocate gives a range back by
 * growing a touching entry or inserting a new entry in loc order, and answers false when the node
 * is full.
 */
#include "index/free_space_node.h"

#include "index/coding.h"

namespace {

// Offsets are int32 in the file; sums are taken modulo 2^32 so that a damaged
// entry cannot cause signed overflow.
std::int32_t add(std::int32_t a, std::int32_t b) {
  // Unsigned addition wraps instead of overflowing.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

void FreeSpaceNode::reset(std::int32_t nextNode) {
  magic = layout_->magic;
  // All kMaxCapacity slots are cleared, not just the layout's capacity, so unused slots hold zero.
  for (int i = 0; i < kMaxCapacity; ++i)
    loc[i] = space[i] = 0;
  count = 0;
  next = nextNode;
}

void FreeSpaceNode::decode(const unsigned char* bytes) {
  magic = getUint16(bytes);
  // Only the layout's capacity of entries is in the file; loc entries start right after the 2-byte
  // magic.
  for (int i = 0; i < layout_->capacity; ++i) {
    loc[i] = getInt32(bytes + 2 + 4 * i);
    space[i] = getInt32(bytes + layout_->spaceAt + 4 * i);
  }
  count = getInt32(bytes + layout_->countAt);
  next = getInt32(bytes + layout_->nextAt);
}

void FreeSpaceNode::encode(unsigned char* bytes) const {
  putUint16(bytes, magic);
  for (int i = 0; i < layout_->capacity; ++i) {
    putInt32(bytes + 2 + 4 * i, loc[i]);
    putInt32(bytes + layout_->spaceAt + 4 * i, space[i]);
  }
  putInt32(bytes + layout_->countAt, count);
  putInt32(bytes + layout_->nextAt, next);
}

int FreeSpaceNode::firstFit(std::uint32_t len) const {
  for (int i = 0; i < count; ++i) {
    if (static_cast<std::uint32_t>(space[i]) >= len)
      return i;
  }
  return -1;
}

void FreeSpaceNode::removeEntry(int i) {
  for (int j = i; j + 1 < count; ++j) {
    loc[j] = loc[j + 1];
    space[j] = space[j + 1];
  }
  --count;
}

bool FreeSpaceNode::deallocate(std::int32_t rangeLoc, std::int32_t rangeSpace) {
  for (int i = 0; i < count; ++i) {
    // Entry 300/20 and range 320/12 give 300/32; with a next entry at 332 of 12 bytes they join
    // into 300/44.
    if (rangeLoc == add(loc[i], space[i])) {  // the range follows entry i
      space[i] = add(space[i], rangeSpace);
      if (i + 1 < count && add(loc[i], space[i]) == loc[i + 1]) {
        space[i] = add(space[i], space[i + 1]);
        removeEntry(i + 1);
      }
      return true;
    }
    // A range that also follows entry i-1 was already taken by the first test at i-1, so here it
    // only touches entry i.
    if (add(rangeLoc, rangeSpace) == loc[i]) {  // the range precedes entry i
      loc[i] = rangeLoc;
      space[i] = add(space[i], rangeSpace);
      return true;
    }
  }
  // A full node takes no new entry; the range must go elsewhere.
  if (count >= layout_->capacity)
    return false;
  int at = 0;
  // The new entry goes after every entry with loc <= rangeLoc, which keeps the entries sorted.
  while (at < count && loc[at] <= rangeLoc)
    ++at;
  for (int j = count; j > at; --j) {
    loc[j] = loc[j - 1];
    space[j] = space[j - 1];
  }
  loc[at] = rangeLoc;
  space[at] = rangeSpace;
  ++count;
  return true;
}
