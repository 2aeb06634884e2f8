#include "summary/summary_writer.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

#include "kstbase/fd_io.h"
#include "summary/summary_file.h"

using namespace summary_format;

namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr unsigned kMaxBucketBits = 24;
constexpr std::size_t kFlushAt = 64 * 1024;

struct Slot {
  std::string name;  // empty: free
  FileIdentity identity;
};

struct Pair {
  std::uint64_t hash;
  std::uint32_t slot;
  bool operator==(const Pair&) const = default;
};

// The regions, written behind the front as they are filled.
class RegionStream {
 public:
  RegionStream(int fd, std::uint64_t at, std::uint64_t start, unsigned bucketBits)
      : fd_(fd),
        at_(at),
        bucketBits_(bucketBits),
        written_(start),
        starts_{static_cast<std::uint32_t>(start)} {}

  // Where the entry of `hash` (the next word in hash order) is to be
  // appended; its region is opened.
  std::string& entry(std::uint64_t hash) {
    closeRegionsBefore(bucketOf(hash, bucketBits_));
    ++words_;
    return out_;
  }
  // Closes the last regions; false when a write failed or the file grew too large.
  bool finish() {
    closeRegionsBefore(std::uint32_t{1} << bucketBits_);
    flush();
    return ok_;
  }
  const std::vector<std::uint32_t>& starts() const { return starts_; }
  std::uint64_t size() const { return written_ + out_.size(); }
  std::uint32_t words() const { return words_; }

 private:
  // The open region is the end of out_, from regionAt_.
  void closeRegionsBefore(std::uint32_t bucket) {
    while (starts_.size() <= bucket) {
      unsigned char hash[8];
      put64(hash, bytesHash(reinterpret_cast<const unsigned char*>(out_.data()) + regionAt_,
                            out_.size() - regionAt_));
      out_.append(reinterpret_cast<const char*>(hash), 8);
      if (size() > std::numeric_limits<std::uint32_t>::max())
        ok_ = false;
      starts_.push_back(static_cast<std::uint32_t>(size()));
      if (out_.size() >= kFlushAt)
        flush();
      regionAt_ = out_.size();
    }
  }
  void flush() {
    if (ok_ && pwriteFully(fd_, out_.data(), out_.size(),
                           static_cast<std::int64_t>(at_ + written_)) != out_.size())
      ok_ = false;
    written_ += out_.size();
    out_.clear();
  }

  int fd_;
  std::uint64_t at_;  // where the summary starts in the file
  unsigned bucketBits_;
  std::uint64_t written_;  // from the summary's start
  std::vector<std::uint32_t> starts_;
  std::string out_;
  std::size_t regionAt_ = 0;
  std::uint32_t words_ = 0;
  bool ok_ = true;
};

// Sorts by hash, keeping the order of equal hashes (so their slots stay
// ascending). The hashes are evenly spread, so one counting pass on their top
// bits, about as many buckets as pairs, leaves a pair or two per bucket, which
// an insertion sort puts in order: two passes over the pairs, where a sort
// digit by digit takes sixteen.
void sortByHash(std::vector<Pair>& pairs) {
  if (pairs.size() < 2)
    return;
  unsigned bits = 8;
  while (bits < 22 && (std::size_t{1} << bits) < pairs.size())
    ++bits;
  const unsigned shift = 64 - bits;
  // ends[b]: first where bucket b starts, after the scatter where it ends.
  std::vector<std::uint32_t> ends(std::size_t{1} << bits, 0);
  for (const Pair& pair : pairs)
    ++ends[pair.hash >> shift];
  std::uint32_t start = 0;
  for (std::uint32_t& end : ends)
    start += std::exchange(end, start);
  std::vector<Pair> sorted(pairs.size());
  for (const Pair& pair : pairs)
    sorted[ends[pair.hash >> shift]++] = pair;
  start = 0;
  for (const std::uint32_t end : ends) {
    // Equal hashes (one word of several listings) cost nothing here; words
    // chosen to share their top bits would cost a quadratic number of moves,
    // so past a budget the bucket is sorted by a stable sort instead.
    std::size_t budget = 4 * std::size_t{end - start} + 64;
    for (std::uint32_t i = start + 1; i < end && budget > 0; ++i) {
      const Pair pair = sorted[i];
      std::uint32_t j = i;
      for (; j > start && sorted[j - 1].hash > pair.hash && budget > 0; --j, --budget)
        sorted[j] = sorted[j - 1];
      sorted[j] = pair;
    }
    if (budget == 0) {
      std::stable_sort(sorted.begin() + start, sorted.begin() + end,
                       [](const Pair& a, const Pair& b) { return a.hash < b.hash; });
    }
    start = end;
  }
  pairs.swap(sorted);
}

unsigned bucketBitsFor(std::uint64_t words) {
  unsigned bits = 0;
  while (bits < kMaxBucketBits && (std::uint64_t{kWordsPerBucket} << bits) < words)
    ++bits;
  return bits;
}

void putSlot(unsigned char* at, const Slot& slot) {
  std::copy(slot.name.begin(), slot.name.end(), at + kSlotNameAt);
  if (slot.name.empty())
    return;  // a free slot is all zero
  put64(at + kSlotDeviceAt, slot.identity.device);
  put64(at + kSlotInodeAt, slot.identity.inode);
  put64(at + kSlotSizeAt, slot.identity.size);
  put64(at + kSlotChangeSecondsAt, static_cast<std::uint64_t>(slot.identity.changeSeconds));
  put32(at + kSlotChangeNanosAt, slot.identity.changeNanos);
}

// The word entries of a summary file in hash order, region after region.
class EntryCursor {
 public:
  explicit EntryCursor(const SummaryFile* file) : file_(file), reader_(std::string_view()) {
    advance();
  }
  bool atEnd() const { return atEnd_; }
  bool damaged() const { return damaged_; }
  const WordEntry& entry() const { return entry_; }
  std::uint64_t hash() const { return atEnd_ ? kNoHash : entry_.hash; }
  // Damaged: an entry out of hash order or outside its region's bucket, or
  // one whose slots do not fit the file (a writer's fault behind sound
  // hashes; copied on, it would hide a word from its bucket or its listings).
  void advance() {
    while (file_ != nullptr && !damaged_) {
      if (reader_.next(entry_)) {
        if ((started_ && entry_.hash <= previous_) ||
            bucketOf(entry_.hash, file_->bucketBits()) != bucket_ - 1 ||
            !entryFits(entry_, file_->slotCount())) {
          damaged_ = true;
          break;
        }
        started_ = true;
        previous_ = entry_.hash;
        return;
      }
      if (reader_.damaged() || bucket_ >= file_->bucketCount()) {
        damaged_ = reader_.damaged();
        break;
      }
      if (!file_->readRegion(bucket_++, region_)) {
        damaged_ = true;
        break;
      }
      reader_ = EntryReader(region_);
    }
    atEnd_ = true;
  }

  static constexpr std::uint64_t kNoHash = std::numeric_limits<std::uint64_t>::max();

 private:
  const SummaryFile* file_;
  std::uint32_t bucket_ = 0;
  std::string region_;
  EntryReader reader_;
  WordEntry entry_;
  bool atEnd_ = false;
  bool damaged_ = false;
  bool started_ = false;
  std::uint64_t previous_ = 0;
};

}  // namespace

SummaryWrite writeSummary(int fd, const SummaryFile* old, std::vector<SummaryListing> listings) {
  return writeSummary(fd, old, {}, std::move(listings));
}

SummaryWrite writeSummary(int fd, const SummaryFile* old,
                          const std::vector<const SummaryFile*>& additions,
                          std::vector<SummaryListing> listings, std::uint64_t offset) {
  // The new listings, the last of each name, in the order given.
  std::unordered_map<std::string, std::size_t> latest;
  for (std::size_t i = 0; i < listings.size(); ++i) {
    if (!listings[i].name.empty() && listings[i].name.size() <= kNameSize)
      latest[listings[i].name] = i;
  }
  // Kept listings of the additions: the last part holding a name wins.
  std::unordered_map<std::string, std::pair<std::size_t, std::uint32_t>> added;
  for (std::size_t p = 0; p < additions.size(); ++p) {
    for (std::uint32_t s = 0; s < additions[p]->slotCount(); ++s) {
      std::string name(additions[p]->slotName(s));
      if (!name.empty() && !latest.contains(name))
        added.insert_or_assign(std::move(name), std::pair{p, s});
    }
  }

  // The old slots: a slot whose name comes again is freed. When free slots
  // outnumber used ones, the used ones are renumbered without gaps. The
  // additions' slots (part after part) and the new listings follow, in this
  // order.
  const std::uint32_t oldSlots = old != nullptr ? old->slotCount() : 0;
  auto keepsOld = [&](const std::string& name) {
    return !name.empty() && !latest.contains(name) && !added.contains(name);
  };
  std::vector<Slot> slots;
  std::vector<std::uint32_t> renumbered(oldSlots, kNone);
  std::uint32_t kept = 0;
  for (std::uint32_t s = 0; s < oldSlots; ++s)
    kept += keepsOld(std::string(old->slotName(s))) ? 1 : 0;
  const std::uint32_t freeAfter = oldSlots - kept;
  const std::uint32_t usedAfter = kept + static_cast<std::uint32_t>(added.size() + latest.size());
  const bool compact = freeAfter > 64 && freeAfter > usedAfter;
  for (std::uint32_t s = 0; s < oldSlots; ++s) {
    std::string name(old->slotName(s));
    const bool keep = keepsOld(name);
    if (!keep && compact)
      continue;
    renumbered[s] = static_cast<std::uint32_t>(slots.size());
    slots.push_back(keep ? Slot{std::move(name), old->slotIdentity(s)} : Slot{});
  }
  std::vector<std::vector<std::uint32_t>> addedRenumbered(additions.size());
  for (std::size_t p = 0; p < additions.size(); ++p) {
    addedRenumbered[p].assign(additions[p]->slotCount(), kNone);
    for (std::uint32_t s = 0; s < additions[p]->slotCount(); ++s) {
      auto found = added.find(std::string(additions[p]->slotName(s)));
      if (found != added.end() && found->second == std::pair{p, s}) {
        addedRenumbered[p][s] = static_cast<std::uint32_t>(slots.size());
        slots.push_back({found->first, additions[p]->slotIdentity(s)});
      }
    }
  }
  std::vector<Pair> pairs;
  for (std::size_t i = 0; i < listings.size(); ++i) {
    auto at = latest.find(listings[i].name);
    if (at == latest.end() || at->second != i)
      continue;
    const auto slot = static_cast<std::uint32_t>(slots.size());
    slots.push_back({listings[i].name, listings[i].words.identity});
    for (std::uint64_t hash : listings[i].words.hashes)
      pairs.push_back({hash, slot});
  }
  listings.clear();  // their words are in the pairs now
  sortByHash(pairs);
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());  // two keys, one hash

  std::vector<std::uint32_t> nameOrder;
  for (std::uint32_t s = 0; s < slots.size(); ++s) {
    if (!slots[s].name.empty())
      nameOrder.push_back(s);
  }
  std::sort(nameOrder.begin(), nameOrder.end(),
            [&](std::uint32_t a, std::uint32_t b) { return slots[a].name < slots[b].name; });

  std::uint64_t words = old != nullptr ? old->wordCount() : 0;
  for (const SummaryFile* part : additions)
    words += part->wordCount();
  for (std::size_t i = 0; i < pairs.size(); ++i)
    words += i == 0 || pairs[i].hash != pairs[i - 1].hash ? 1 : 0;
  const unsigned bucketBits = bucketBitsFor(words);
  const std::size_t frontSize = kHeaderSize + slots.size() * kSlotSize + nameOrder.size() * 4 +
                                ((std::size_t{1} << bucketBits) + 1) * 4;

  // The words: the entries of every file and the new pairs merged in hash
  // order. For each word, the slots from the additions and from the new
  // listings come after every old slot, in this order, so that an old entry
  // only needs them appended.
  RegionStream regions(fd, offset, frontSize, bucketBits);
  EntryCursor oldWords(old);
  // Each cursor reads from a region of its own, so it is never moved.
  std::vector<std::unique_ptr<EntryCursor>> addedWords;
  for (const SummaryFile* part : additions)
    addedWords.push_back(std::make_unique<EntryCursor>(part));
  // The additions not yet at their end, by the hash of their next entry and
  // then their order: a heap, so that a word costs what its own entries cost
  // however many parts there are.
  using NextOfPart = std::pair<std::uint64_t, std::size_t>;
  std::vector<NextOfPart> partsAhead;
  const auto later = std::greater<NextOfPart>();
  for (std::size_t p = 0; p < addedWords.size(); ++p) {
    if (!addedWords[p]->atEnd())
      partsAhead.emplace_back(addedWords[p]->hash(), p);
  }
  std::make_heap(partsAhead.begin(), partsAhead.end(), later);
  std::size_t next = 0;
  std::vector<std::uint32_t> gained, slotList, decoded;
  for (;;) {
    std::uint64_t hash =
        std::min(oldWords.hash(), next < pairs.size() ? pairs[next].hash : EntryCursor::kNoHash);
    if (!partsAhead.empty())
      hash = std::min(hash, partsAhead.front().first);
    if (oldWords.atEnd() && next == pairs.size() && partsAhead.empty())
      break;
    gained.clear();
    // The parts holding the word, in their order (each holds it once at most).
    while (!partsAhead.empty() && partsAhead.front().first == hash) {
      std::pop_heap(partsAhead.begin(), partsAhead.end(), later);
      const std::size_t p = partsAhead.back().second;
      partsAhead.pop_back();
      EntryCursor& part = *addedWords[p];
      if (!decodeSlots(part.entry(), additions[p]->slotCount(), decoded))
        return SummaryWrite::OldDamaged;
      for (std::uint32_t slot : decoded) {
        if (addedRenumbered[p][slot] != kNone)
          gained.push_back(addedRenumbered[p][slot]);
      }
      part.advance();
      if (!part.atEnd()) {
        partsAhead.emplace_back(part.hash(), p);
        std::push_heap(partsAhead.begin(), partsAhead.end(), later);
      }
    }
    for (; next < pairs.size() && pairs[next].hash == hash; ++next)
      gained.push_back(pairs[next].slot);
    if (!oldWords.atEnd() && oldWords.hash() == hash) {
      const WordEntry& entry = oldWords.entry();
      if (!compact && gained.empty()) {
        regions.entry(hash) += entry.stored;
      } else if (!compact) {
        if (!appendEntry(entry, gained, static_cast<std::uint32_t>(slots.size()),
                         regions.entry(hash)))
          return SummaryWrite::OldDamaged;
      } else {
        if (!decodeSlots(entry, oldSlots, slotList))
          return SummaryWrite::OldDamaged;
        std::size_t used = 0;
        for (std::uint32_t slot : slotList) {
          if (renumbered[slot] != kNone)
            slotList[used++] = renumbered[slot];
        }
        slotList.resize(used);
        slotList.insert(slotList.end(), gained.begin(), gained.end());
        if (!slotList.empty())
          encodeEntry(hash, slotList, regions.entry(hash));
      }
      oldWords.advance();
    } else if (!gained.empty()) {
      encodeEntry(hash, gained, regions.entry(hash));
    }
  }
  if (oldWords.damaged() ||
      std::any_of(addedWords.begin(), addedWords.end(),
                  [](const std::unique_ptr<EntryCursor>& part) { return part->damaged(); }))
    return SummaryWrite::OldDamaged;
  if (!regions.finish())
    return SummaryWrite::WriteFailed;

  // The front, now that the regions are in place.
  std::string front(frontSize, '\0');
  auto* f = reinterpret_cast<unsigned char*>(front.data());
  put32(f + kMagicAt, kMagic);
  put32(f + kVersionAt, kVersion);
  put32(f + kSlotCountAt, static_cast<std::uint32_t>(slots.size()));
  put32(f + kLiveCountAt, static_cast<std::uint32_t>(nameOrder.size()));
  put32(f + kBucketBitsAt, bucketBits);
  put32(f + kWordCountAt, regions.words());
  put64(f + kFileSizeAt, regions.size());
  std::size_t at = kHeaderSize;
  for (const Slot& slot : slots) {
    putSlot(f + at, slot);
    at += kSlotSize;
  }
  for (std::uint32_t slot : nameOrder) {
    put32(f + at, slot);
    at += 4;
  }
  for (std::uint32_t start : regions.starts()) {
    put32(f + at, start);
    at += 4;
  }
  put64(f + kFrontHashAt,
        bytesHash(f + kHeaderSize, frontSize - kHeaderSize, bytesHash(f, kFrontHashAt)));
  return pwriteFully(fd, front.data(), front.size(), static_cast<std::int64_t>(offset)) ==
                 front.size()
             ? SummaryWrite::Written
             : SummaryWrite::WriteFailed;
}

std::optional<std::vector<SummaryListing>> readListings(const SummaryFile& file) {
  std::vector<SummaryListing> listings;
  std::vector<std::size_t> listingOf(file.slotCount(), kNone);
  for (std::uint32_t slot = 0; slot < file.slotCount(); ++slot) {
    if (file.slotName(slot).empty())
      continue;
    listingOf[slot] = listings.size();
    listings.push_back({std::string(file.slotName(slot)), {file.slotIdentity(slot), {}}});
  }
  std::string entries;
  std::vector<std::uint32_t> slots;
  for (std::uint32_t b = 0; b < file.bucketCount(); ++b) {
    if (!file.readRegion(b, entries))
      return std::nullopt;
    EntryReader reader(entries);
    WordEntry entry;
    while (reader.next(entry)) {
      if (!decodeSlots(entry, file.slotCount(), slots))
        return std::nullopt;
      for (std::uint32_t slot : slots) {
        if (listingOf[slot] != kNone)
          listings[listingOf[slot]].words.hashes.push_back(entry.hash);
      }
    }
    if (reader.damaged())
      return std::nullopt;
  }
  return listings;
}
