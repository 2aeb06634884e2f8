// summary_format: the numbers, hashes and small codings of the listing
// summary file. The file itself is drawn in summary_writer.h, next to the code
// that writes it; this header holds what the writer and the readers share.
//
// All numbers are little-endian. A word is known to the summary only by the
// 64-bit hash of its index key (the first 16 bytes up to any zero byte, A-Z
// folded to a-z: exactly what makes two words the same key of an index file).
// Two words with one hash only make the summary answer "may hold it" more
// often; it never answers "does not hold it" for a word a listing holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "index/folded_key.h"

namespace summary_format {

inline constexpr std::uint32_t kMagic = 0x4D55535A;  // "ZSUM"
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 64;
inline constexpr std::size_t kSlotSize = 56;
inline constexpr std::size_t kNameSize = 16;  // longer listing names are not summarised
inline constexpr std::size_t kRegionHashSize = 8;
inline constexpr unsigned kWordsPerBucket = 64;  // the writer's aim, not a rule

// Header fields (byte offsets).
inline constexpr std::size_t kMagicAt = 0, kVersionAt = 4, kSlotCountAt = 8, kLiveCountAt = 12,
                             kBucketBitsAt = 16, kWordCountAt = 20, kFileSizeAt = 24,
                             kFrontHashAt = 56;

// Slot fields (byte offsets within a slot).
inline constexpr std::size_t kSlotNameAt = 0, kSlotDeviceAt = 16, kSlotInodeAt = 24,
                             kSlotSizeAt = 32, kSlotChangeSecondsAt = 40, kSlotChangeNanosAt = 48;

inline std::uint32_t get32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}
inline std::uint64_t get64(const unsigned char* p) {
  return std::uint64_t{get32(p)} | std::uint64_t{get32(p + 4)} << 32;
}
inline void put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void put64(unsigned char* p, std::uint64_t v) {
  put32(p, static_cast<std::uint32_t>(v));
  put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// The identity of an index file: which file it is and whether it changed. The
// status-change time moves with every write, rename, chmod or copy over the
// file and cannot be set back by any program.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t changeSeconds = 0;
  std::uint32_t changeNanos = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The hash of the index key of a word (see above).
inline std::uint64_t mixBits(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}
inline std::uint64_t keyHash(const folded_key::KeyWords& key) {
  const std::uint64_t first = folded_key::foldAscii(key.first);
  const std::uint64_t second = folded_key::foldAscii(key.second);
  return mixBits(first * 0x9E3779B97F4A7C15ull ^ mixBits(second + 0x632BE59BD9B4E019ull));
}
inline std::uint64_t wordHash(std::string_view word) {
  return keyHash(folded_key::keyWords(word));
}
// A 16-byte key slot of an index file (zero bytes behind the key).
inline std::uint64_t slotHash(const unsigned char* slot) {
  return keyHash(folded_key::keyWords(
      std::string_view(reinterpret_cast<const char*>(slot), folded_key::FoldedKey::kLength)));
}

// The bucket of a word hash: its top bucketBits bits.
inline std::uint32_t bucketOf(std::uint64_t hash, unsigned bucketBits) {
  return bucketBits == 0 ? 0 : static_cast<std::uint32_t>(hash >> (64 - bucketBits));
}

// The check hash of a run of bytes (damage detection, not security).
std::uint64_t bytesHash(const unsigned char* data, std::size_t size,
                        std::uint64_t seed = 0x27D4EB2F165667C5ull);

// Unsigned LEB128: 7 bits a byte, low groups first, bit 7 set on all but the last.
void putVarint(std::string& out, std::uint64_t value);
// Reads one at p (before end); false when it runs past end or beyond 64 bits.
bool getVarint(const unsigned char*& p, const unsigned char* end, std::uint64_t& value);

// One word entry of a region, as stored.
struct WordEntry {
  std::uint64_t hash = 0;
  bool bitmap = false;
  std::string_view payload;  // the slot list or bitmap
  std::string_view stored;   // the whole entry
};

// Walks the entries of a region's bytes; false at the end or at damage (then
// `damaged` is set).
class EntryReader {
 public:
  explicit EntryReader(std::string_view bytes)
      : p_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(p_ + bytes.size()) {}
  bool next(WordEntry& entry);
  bool damaged() const { return damaged_; }

 private:
  const unsigned char* p_;
  const unsigned char* end_;
  bool damaged_ = false;
};

// The slots of an entry, ascending; false when the payload is damaged (a list
// that does not ascend or runs out), or names a slot >= slotCount.
bool decodeSlots(const WordEntry& entry, std::uint32_t slotCount, std::vector<std::uint32_t>& out);

// True when the payload decodes (decodeSlots) to slots below slotCount,
// without building the list.
bool entryFits(const WordEntry& entry, std::uint32_t slotCount);

// Appends the entry for these ascending, distinct slots (list or bitmap,
// whichever is smaller).
void encodeEntry(std::uint64_t hash, const std::vector<std::uint32_t>& slots, std::string& out);

// Appends the entry holding the slots of `entry` and `added` (ascending, each
// above every slot of the entry) without decoding a bitmap or rebuilding a
// list. False when the entry is damaged or a slot is >= slotCount.
bool appendEntry(const WordEntry& entry, const std::vector<std::uint32_t>& added,
                 std::uint32_t slotCount, std::string& out);

}  // namespace summary_format
