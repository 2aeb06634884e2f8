// word_map: the chain heads of the words an index build has already seen.
//
// The tree finds a word by descending from the root, one node per level; while
// an index is being built, most occurrences are of words seen before, and this
// map answers them from memory instead. The key is the word as the tree
// compares it (compareKeysNoCase over 16 characters): its first 16 characters,
// up to any zero byte, with A-Z folded to a-z and zero bytes behind.
//
// Each entry also holds the chain head's next word, which every occurrence of
// the word changes. IndexFile keeps that word here and writes it to the head
// node only when the file must be complete (writeHeads: before a chain is read,
// on sync and on close), so that an occurrence of a known word touches only
// the end of the file. The finished file is the same either way.
//
// The map is bounded (kMaxWords); once full, further new words are simply
// looked up in the tree each time, their heads written at once.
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
    std::int32_t head;
    std::int32_t headNext;
    bool headChanged;  // headNext is not yet in the file
  };

  static void fold(std::string_view word, unsigned char* key);

  // The entry for a folded key, or nullptr.
  Entry* find(const unsigned char* key);
  // Adds an entry for a key not yet present; nothing when the map is full.
  void insert(const unsigned char* key, std::int32_t head, std::int32_t headNext);
  std::size_t size() const { return entries_.size(); }
  std::vector<Entry>& entries() { return entries_; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::size_t slotOf(const unsigned char* key) const;
  void grow();

  // The entries in the order the words were first seen (so the frequent words,
  // seen early, share cache lines), and an open-addressing index into them:
  // entry number + 1, 0 for a free slot.
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> index_;
};
