/*
 * Implements WordMap's open-addressing index: slotOf mixes the 16-byte folded key into a slot,
 * find and insert probe linearly from it, and grow rebuilds the index from entries_ before an
 * insert would fill it over half.
 */
#include "index/word_map.h"

#include <cstring>

#include "index/folded_key.h"

void WordMap::fold(std::string_view word, unsigned char* key) {
  folded_key::foldWord(word, key);
}

std::size_t WordMap::slotOf(const unsigned char* key) const {
  std::uint64_t a, b;
  // The key is read as two 8-byte halves through memcpy, which needs no alignment; the mask works
  // because the index size is always a power of two.
  std::memcpy(&a, key, 8);
  std::memcpy(&b, key + 8, 8);
  std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  return static_cast<std::size_t>(h) & (index_.size() - 1);
}

WordMap::Entry* WordMap::find(const unsigned char* key) {
  if (index_.empty())
    return nullptr;
  for (std::size_t i = slotOf(key);; i = (i + 1) & (index_.size() - 1)) {
    const std::uint32_t at = index_[i];
    // A zero slot ends the probe; the index stays at most half full, so each probe meets one.
    if (at == 0)
      return nullptr;
    Entry& entry = entries_[at - 1];
    if (std::memcmp(entry.key, key, kKeyLength) == 0)
      return &entry;
  }
}

void WordMap::insert(const unsigned char* key, std::int32_t head, std::int32_t headNext) {
  if (entries_.size() >= kMaxWords)
    return;
  // Example: 512 entries in 1024 slots; a 513th gives 1026 > 1024, so the index doubles to 2048
  // first.
  if (2 * (entries_.size() + 1) > index_.size())
    grow();
  Entry entry;
  std::memcpy(entry.key, key, kKeyLength);
  entry.head = head;
  entry.headNext = headNext;
  entry.headChanged = false;
  entries_.push_back(entry);
  std::size_t i = slotOf(key);
  while (index_[i] != 0)
    i = (i + 1) & (index_.size() - 1);
  // After push_back, size() is the new entry's number + 1, the value the index stores.
  index_[i] = static_cast<std::uint32_t>(entries_.size());
}

// Doubles the index and places every entry again.
void WordMap::grow() {
  // 1024 slots at first, then doubling; entries keep their numbers, only their slots move.
  index_.assign(index_.empty() ? 1024 : 2 * index_.size(), 0);
  for (std::size_t n = 0; n < entries_.size(); ++n) {
    std::size_t i = slotOf(entries_[n].key);
    while (index_[i] != 0)
      i = (i + 1) & (index_.size() - 1);
    index_[i] = static_cast<std::uint32_t>(n + 1);
  }
}
