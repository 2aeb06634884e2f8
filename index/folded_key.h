// folded_key: 16-byte keys compared without regard to ASCII case, eight bytes
// at a time.
//
// compareKeysNoCase (keyword_tree.h) folds A-Z to a-z and compares byte by
// byte up to the first difference or the first position where both keys hold
// a zero byte. Every tree descent and every word-map look-up compares or folds
// such keys, so they are worked here as two 64-bit words: byte i of a key is
// bits 8i..8i+7 of word i / 8 whatever the host's byte order, so that the
// lowest differing bit marks the first differing byte.
//
//   foldAscii     A-Z + 32 in all eight bytes at once (bytes 128-255 stay)
//   keyWords      the key slot of a text key: its first 16 bytes up to any
//                 zero byte, zero bytes behind
//   foldWord      the word-map key of a word: its key slot, folded
//   FoldedKey     a sought key folded once; storedVsThis(stored) equals the
//                 sign of compareKeysNoCase(stored, key, 16): only the bytes
//                 up to and including the sought key's first zero byte count
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace folded_key {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t load(const unsigned char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  if constexpr (std::endian::native == std::endian::big)
    word = __builtin_bswap64(word);
  return word;
}

inline void store(unsigned char* bytes, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big)
    word = __builtin_bswap64(word);
  std::memcpy(bytes, &word, 8);
}

// Adds 32 to every byte in 'A'..'Z'. The low seven bits of each byte are
// offset so that bit 7 tells ">= 'A'" and "> 'Z'" without carries between
// bytes; bytes with bit 7 set are no letters.
inline std::uint64_t foldAscii(std::uint64_t word) {
  const std::uint64_t low = word & ~kHighBits;
  const std::uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
  const std::uint64_t beyondZ = low + (0x80 - 'Z' - 1) * kOnes;
  const std::uint64_t upper = (atLeastA ^ beyondZ) & ~word & kHighBits;
  return word | (upper >> 2);
}

// Bit 7 of the lowest zero byte of word is set (higher flags may be wrong);
// 0 when no byte is zero.
inline std::uint64_t zeroBytes(std::uint64_t word) {
  return (word - kOnes) & ~word & kHighBits;
}

// The bytes below byte n of a word (none for n <= 0, all for n >= 8).
inline std::uint64_t lowBytes(int n) {
  if (n <= 0)
    return 0;
  return n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
}

// The index (0..16) of the first zero byte of the key's two words, 16 if none.
inline int firstZero(std::uint64_t first, std::uint64_t second) {
  if (const std::uint64_t z = zeroBytes(first))
    return std::countr_zero(z) / 8;
  if (const std::uint64_t z = zeroBytes(second))
    return 8 + std::countr_zero(z) / 8;
  return 16;
}

// The 16-byte key slot of a text key as two words: its first 16 bytes up to
// any zero byte, zero bytes behind (not folded).
struct KeyWords {
  std::uint64_t first;
  std::uint64_t second;
  bool operator==(const KeyWords&) const = default;
};

// Bytes 0..n-1 (n <= 8) of p as a word, higher bytes zero. Overlapping loads
// of whole words instead of a copy of n bytes: this runs for every word the
// indexer meets.
inline std::uint64_t loadShort(const unsigned char* p, std::size_t n) {
  if (n >= 8)
    return load(p);
  if (n >= 4) {
    std::uint32_t low;
    std::uint32_t high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    if constexpr (std::endian::native == std::endian::big) {
      low = __builtin_bswap32(low);
      high = __builtin_bswap32(high);
    }
    return std::uint64_t{low} | std::uint64_t{high} << (8 * (n - 4));
  }
  if (n == 0)
    return 0;
  return std::uint64_t{p[0]} | std::uint64_t{p[n / 2]} << (8 * (n / 2)) |
         std::uint64_t{p[n - 1]} << (8 * (n - 1));
}

inline KeyWords keyWords(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  KeyWords words;
  if (n >= 16) {
    words = {load(p), load(p + 8)};
  } else if (n > 8) {
    words = {load(p), load(p + n - 8) >> (8 * (16 - n))};
  } else {
    words = {loadShort(p, n), 0};
  }
  const int length = firstZero(words.first, words.second);
  words.first &= lowBytes(length);
  words.second &= lowBytes(length - 8);
  return words;
}

// The word-map key: 16 bytes (see above).
inline void foldWord(std::string_view word, unsigned char* key) {
  const KeyWords words = keyWords(word);
  store(key, foldAscii(words.first));
  store(key + 8, foldAscii(words.second));
}

class FoldedKey {
 public:
  static constexpr int kLength = 16;

  FoldedKey() = default;
  // From a key slot of kLength bytes.
  explicit FoldedKey(const unsigned char* slot) {
    words_[0] = foldAscii(load(slot));
    words_[1] = foldAscii(load(slot + 8));
    const int significant = std::min(firstZero(words_[0], words_[1]) + 1, kLength);
    masks_[0] = lowBytes(significant);
    masks_[1] = lowBytes(significant - 8);
  }

  // <0, 0 or >0 as the stored key (a kLength-byte slot) sorts before, with or
  // after this key under compareKeysNoCase.
  int storedVsThis(const unsigned char* stored) const {
    for (int i = 0; i < 2; ++i) {
      const std::uint64_t word = foldAscii(load(stored + 8 * i));
      const std::uint64_t differ = (word ^ words_[i]) & masks_[i];
      if (differ != 0) {
        const int shift = std::countr_zero(differ) & ~7;
        return static_cast<int>((word >> shift) & 0xFF) -
               static_cast<int>((words_[i] >> shift) & 0xFF);
      }
    }
    return 0;
  }

 private:
  std::uint64_t words_[2] = {};
  std::uint64_t masks_[2] = {};
};

}  // namespace folded_key
