/*
 * Implements the small codings the summary writer and readers share: a check hash over bytes,
 * LEB128 numbers, and word entries. An entry is an 8-byte hash, a number holding the payload
 * length shifted left once with the bitmap flag in bit 0, then the payload. Readers walk a region
 * with EntryReader, then call decodeSlots for the slots or entryFits to check them. The writer
 * builds entries with encodeEntry, or extends an existing one with appendEntry. Both pick
 * whichever payload is smaller: the ascending slot list of distances, or a bitmap.
 */
#include "summary/summary_format.h"

#include <algorithm>
#include <optional>

namespace summary_format {

std::uint64_t bytesHash(const unsigned char* data, std::size_t size, std::uint64_t seed) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  // The length is folded into the start value, so runs that differ only in trailing zero bytes
  // still hash apart; zero bytes add nothing to `tail`.
  std::uint64_t h = seed ^ (size * kMultiplier);
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    h = (h ^ get64(data + i)) * kMultiplier;
    h ^= h >> 29;
  }
  // The 0 to 7 bytes after the last whole 8-byte word are packed low byte first. For 11 bytes, one
  // word is read and `tail` holds bytes 8, 9 and 10.
  std::uint64_t tail = 0;
  for (std::size_t k = 0; i + k < size; ++k)
    tail |= std::uint64_t{data[i + k]} << (8 * k);
  h = (h ^ tail) * kMultiplier;
  return mixBits(h);
}

// Example: 300 is written as 0xAC 0x02, the low 7 bits first with bit 7 set, then 300 >> 7 = 2.
void putVarint(std::string& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<char>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<char>(value));
}

bool getVarint(const unsigned char*& p, const unsigned char* end, std::uint64_t& value) {
  value = 0;
  // The loop allows at most ten bytes (shifts 0 to 63), so a number whose tenth byte still has bit
  // 7 set fails rather than reading on.
  for (int shift = 0; shift < 64; shift += 7) {
    if (p == end)
      return false;
    const unsigned char byte = *p++;
    value |= std::uint64_t{byte & 0x7Fu} << shift;
    if ((byte & 0x80) == 0)
      return true;
  }
  return false;
}

bool EntryReader::next(WordEntry& entry) {
  // damaged_ stays set, so once an entry fails, every later call returns false and the caller can
  // tell damage from the end.
  if (p_ == end_ || damaged_)
    return false;
  const unsigned char* start = p_;
  std::uint64_t lengthAndKind = 0;
  if (end_ - p_ < 8) {
    damaged_ = true;
    return false;
  }
  entry.hash = get64(p_);
  p_ += 8;
  // The length is checked against the bytes left before any view is made, so payload and stored
  // never reach past end_.
  if (!getVarint(p_, end_, lengthAndKind) ||
      lengthAndKind >> 1 > static_cast<std::uint64_t>(end_ - p_)) {
    damaged_ = true;
    return false;
  }
  const auto length = static_cast<std::size_t>(lengthAndKind >> 1);
  entry.bitmap = (lengthAndKind & 1) != 0;
  entry.payload = std::string_view(reinterpret_cast<const char*>(p_), length);
  p_ += length;
  // stored spans hash, length and payload, so an entry can be copied out unchanged.
  entry.stored =
      std::string_view(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p_ - start));
  return true;
}

bool decodeSlots(const WordEntry& entry, std::uint32_t slotCount, std::vector<std::uint32_t>& out) {
  out.clear();
  const auto* p = reinterpret_cast<const unsigned char*>(entry.payload.data());
  const auto* end = p + entry.payload.size();
  if (entry.bitmap) {
    // Bit k of byte b stands for slot b*8+k, so slots come out ascending. Trailing zero bytes are
    // allowed.
    for (std::size_t byte = 0; p + byte < end; ++byte) {
      for (unsigned bit = 0; bit < 8; ++bit) {
        if ((p[byte] >> bit & 1) == 0)
          continue;
        const std::uint64_t slot = byte * 8 + bit;
        if (slot >= slotCount)
          return false;
        out.push_back(static_cast<std::uint32_t>(slot));
      }
    }
    return true;
  }
  // Ascending slots: the first as it is, then each as its distance to the
  // previous one less one.
  std::uint64_t slot = 0;
  bool first = true;
  while (p != end) {
    std::uint64_t step;
    if (!getVarint(p, end, step))
      return false;
    // Example: steps 3, 0, 4 decode to slots 3, 4, 9.
    slot = first ? step : slot + step + 1;
    first = false;
    if (slot >= slotCount)
      return false;
    out.push_back(static_cast<std::uint32_t>(slot));
  }
  return true;
}

namespace {

// The last slot of a list entry (none for an empty list); false when a
// number is cut short or a slot is not below slotCount.
bool lastListedSlot(const WordEntry& entry, std::uint32_t slotCount,
                    std::optional<std::uint64_t>& last) {
  const auto* p = reinterpret_cast<const unsigned char*>(entry.payload.data());
  const auto* end = p + entry.payload.size();
  last.reset();
  while (p != end) {
    std::uint64_t step;
    if (!getVarint(p, end, step))
      return false;
    // Same walk as decodeSlots' list branch, but it keeps only the last slot instead of building
    // the vector.
    last = last ? *last + step + 1 : step;
    if (*last >= slotCount)
      return false;
  }
  return true;
}

}  // namespace

bool entryFits(const WordEntry& entry, std::uint32_t slotCount) {
  const auto* p = reinterpret_cast<const unsigned char*>(entry.payload.data());
  const auto* end = p + entry.payload.size();
  if (entry.bitmap) {
    // No bit at or beyond slotCount: only the highest set bit can be.
    const unsigned char* last = end;
    // Zero bytes at the end are skipped first; besides setting no slot, __builtin_clz is undefined
    // for zero.
    while (last != p && last[-1] == 0)
      --last;
    if (last == p)
      return true;
    const auto byte = static_cast<std::size_t>(last - 1 - p);
    // The byte is promoted to a 32-bit unsigned int, so 31 - clz is the index of its highest set
    // bit. Example: last nonzero byte 2 holding 0x05 gives slot 2*8+2 = 18, which must be below
    // slotCount.
    return byte * 8 + (31 - static_cast<unsigned>(__builtin_clz(last[-1]))) < slotCount;
  }
  std::optional<std::uint64_t> last;
  return lastListedSlot(entry, slotCount, last);
}

namespace {

// The number of bytes putVarint and writeVarint write for this value.
std::size_t varintSize(std::uint64_t value) {
  std::size_t size = 1;
  while (value >= 0x80) {
    value >>= 7;
    ++size;
  }
  return size;
}

// putVarint into memory already sized for it; returns the byte after it.
unsigned char* writeVarint(unsigned char* p, std::uint64_t value) {
  while (value >= 0x80) {
    *p++ = static_cast<unsigned char>(value | 0x80);
    value >>= 7;
  }
  *p++ = static_cast<unsigned char>(value);
  return p;
}

void putHash(std::string& out, std::uint64_t hash) {
  unsigned char number[8];
  put64(number, hash);
  out.append(reinterpret_cast<const char*>(number), 8);
}

// Sets the bits of the slots in the bitmap that starts at out[at].
void setBits(std::string& out, std::size_t at, const std::vector<std::uint32_t>& slots) {
  for (std::uint32_t slot : slots)
    out[at + slot / 8] = static_cast<char>(out[at + slot / 8] | 1 << (slot % 8));
}

}  // namespace

void encodeEntry(std::uint64_t hash, const std::vector<std::uint32_t>& slots, std::string& out) {
  std::size_t listBytes = 0;
  for (std::size_t i = 0; i < slots.size(); ++i)
    listBytes += varintSize(i == 0 ? slots[i] : slots[i] - slots[i - 1] - 1);
  const std::size_t bitmapBytes = slots.empty() ? 0 : slots.back() / 8 + 1;
  // A bitmap is used only when strictly smaller, so ties stay a list. Slots 0..15: list 16 bytes,
  // bitmap 2 bytes, so a bitmap. Slot {1000}: list 2 bytes, bitmap 126, so a list. No slots: an
  // empty list.
  const bool bitmap = bitmapBytes < listBytes;
  const std::size_t payload = bitmap ? bitmapBytes : listBytes;
  const std::uint64_t lengthKind = std::uint64_t{payload} << 1 | (bitmap ? 1 : 0);
  // The entry's size is known: one resize, then the bytes in place (this is
  // the writer's inner loop, a call for every word of every run).
  const std::size_t at = out.size();
  // resize fills the new bytes with zeros, which the bitmap branch relies on when it ORs bits in.
  out.resize(at + 8 + varintSize(lengthKind) + payload);
  auto* p = reinterpret_cast<unsigned char*>(out.data()) + at;
  put64(p, hash);
  p = writeVarint(p + 8, lengthKind);
  if (bitmap) {
    for (std::uint32_t slot : slots)
      p[slot / 8] = static_cast<unsigned char>(p[slot / 8] | 1 << (slot % 8));
    return;
  }
  for (std::size_t i = 0; i < slots.size(); ++i)
    p = writeVarint(p, i == 0 ? slots[i] : slots[i] - slots[i - 1] - 1);
}

bool appendEntry(const WordEntry& entry, const std::vector<std::uint32_t>& added,
                 std::uint32_t slotCount, std::string& out) {
  if (added.empty() || added.back() >= slotCount)
    return false;
  if (entry.bitmap) {
    // The bitmap grows only to cover the highest added slot. Example: a 2-byte payload with added
    // {20} becomes 3 bytes, the new byte zero before its bit is set.
    const std::size_t bytes = std::max<std::size_t>(entry.payload.size(), added.back() / 8 + 1);
    putHash(out, entry.hash);
    putVarint(out, std::uint64_t{bytes} << 1 | 1);
    const std::size_t at = out.size();
    out += entry.payload;
    out.append(bytes - entry.payload.size(), '\0');
    setBits(out, at, added);
    return true;
  }
  // The last slot of the list, then the distances to the added ones.
  std::optional<std::uint64_t> listed;
  // Only the first added slot is compared with the last listed one; that the added slots ascend is
  // left to the caller.
  if (!lastListedSlot(entry, slotCount, listed) || (listed && *listed >= added.front()))
    return false;
  const bool empty = !listed;
  const std::uint64_t last = listed.value_or(0);
  std::size_t listBytes = entry.payload.size();
  std::uint64_t previous = last;
  for (std::size_t i = 0; i < added.size(); ++i) {
    const bool first = empty && i == 0;
    listBytes += varintSize(first ? added[i] : added[i] - previous - 1);
    previous = added[i];
  }
  // When a bitmap would now be smaller than the grown list, the entry is decoded and re-encoded,
  // and encodeEntry chooses again by the same rule.
  if (added.back() / 8 + 1 < listBytes) {
    std::vector<std::uint32_t> slots;
    if (!decodeSlots(entry, slotCount, slots))
      return false;
    slots.insert(slots.end(), added.begin(), added.end());
    encodeEntry(entry.hash, slots, out);
    return true;
  }
  // Otherwise the old payload is kept byte for byte and the new distances follow it. Example: a
  // list ending at 9 with added {12, 13} gains the steps 2 and 0.
  putHash(out, entry.hash);
  putVarint(out, std::uint64_t{listBytes} << 1);
  out += entry.payload;
  previous = last;
  for (std::size_t i = 0; i < added.size(); ++i) {
    const bool first = empty && i == 0;
    putVarint(out, first ? added[i] : added[i] - previous - 1);
    previous = added[i];
  }
  return true;
}

}  // namespace summary_format
