// word_map: the chain heads of the words an index build has already seen.
//
// The tree finds a word by descending from the root, one node per level; while
// an index is being built, most occurrences are of words seen before, and this
// map answers them from memory instead. The key is the word as the tree
// compares it (compareKeysNoCase over 16 characters): its first 16 characters,
// up to any zero byte, with A-Z folded to a-z and zero bytes behind. Each entry
// also remembers the current next word of the chain head, so an occurrence of a
// known word reads nothing from the file.
//
// The map is bounded (kMaxWords); once full, further new words are simply
// looked up in the tree each time. Nothing in the file depends on the map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class WordMap {
 public:
  static constexpr int kKeyLength = 16;
  static constexpr std::size_t kMaxWords = 1 << 16;

  struct Entry {
    unsigned char key[kKeyLength];
    std::int32_t head = -1;  // -1: the slot is free
    std::int32_t headNext = -1;
  };

  static void fold(std::string_view word, unsigned char* key);

  // The entry for a folded key, or nullptr.
  Entry* find(const unsigned char* key);
  // Adds an entry for a key not yet present; nothing when the map is full.
  void insert(const unsigned char* key, std::int32_t head, std::int32_t headNext);
  std::size_t size() const { return size_; }

 private:
  std::size_t slotOf(const unsigned char* key) const;
  void grow();

  std::vector<Entry> table_;
  std::size_t size_ = 0;
};
