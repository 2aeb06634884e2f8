#include "index/word_map.h"

#include <cstring>

void WordMap::fold(std::string_view word, unsigned char* key) {
  int i = 0;
  for (; i < kKeyLength && i < static_cast<int>(word.size()); ++i) {
    auto c = static_cast<unsigned char>(word[static_cast<std::size_t>(i)]);
    if (c == 0)
      break;
    key[i] = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
  }
  for (; i < kKeyLength; ++i)
    key[i] = 0;
}

std::size_t WordMap::slotOf(const unsigned char* key) const {
  std::uint64_t a, b;
  std::memcpy(&a, key, 8);
  std::memcpy(&b, key + 8, 8);
  std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15ull)) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  return static_cast<std::size_t>(h) & (table_.size() - 1);
}

WordMap::Entry* WordMap::find(const unsigned char* key) {
  if (table_.empty())
    return nullptr;
  for (std::size_t i = slotOf(key);; i = (i + 1) & (table_.size() - 1)) {
    Entry& entry = table_[i];
    if (entry.head < 0)
      return nullptr;
    if (std::memcmp(entry.key, key, kKeyLength) == 0)
      return &entry;
  }
}

void WordMap::insert(const unsigned char* key, std::int32_t head, std::int32_t headNext) {
  if (size_ >= kMaxWords || head < 0)
    return;
  if (2 * (size_ + 1) > table_.size())
    grow();
  std::size_t i = slotOf(key);
  while (table_[i].head >= 0)
    i = (i + 1) & (table_.size() - 1);
  std::memcpy(table_[i].key, key, kKeyLength);
  table_[i].head = head;
  table_[i].headNext = headNext;
  ++size_;
}

void WordMap::grow() {
  std::vector<Entry> old;
  old.swap(table_);
  table_.resize(old.empty() ? 1024 : 2 * old.size());
  size_ = 0;
  for (const Entry& entry : old) {
    if (entry.head >= 0)
      insert(entry.key, entry.head, entry.headNext);
  }
}
