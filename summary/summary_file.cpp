/*
 * Opens the summary, or each part of the log, and reads its front before any lookup: the header,
 * the slot table, the name order and the region starts. It checks the front by its hash and by its
 * own counts. A SummaryFile keeps the front in memory, along with the live names as sorted 16-byte
 * keys, and reads regions later through a shared descriptor at base_ plus their offset. liveSlot
 * maps a listing name to its slot, and slotsOf reads the single region a word hash falls in. The
 * log's parts lie one after another in one file, and reading them stops at the first that fails.
 */
#include "summary/summary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "kstbase/fd_io.h"

using namespace summary_format;

namespace {

// Enough for the front of a summary of a few hundred listings in one read.
constexpr std::size_t kFirstRead = 64 * 1024;
// A part of the log holds the listings of one run: a smaller first read.
constexpr std::size_t kFirstPartRead = 16 * 1024;
constexpr std::uint32_t kMaxSlots = 1u << 24;
constexpr unsigned kMaxBucketBits = 24;

std::string_view nameIn(const unsigned char* slot) {
  const char* name = reinterpret_cast<const char*>(slot + kSlotNameAt);
  return std::string_view(name,
                          static_cast<std::size_t>(std::find(name, name + kNameSize, '\0') - name));
}

}  // namespace

// Closes the descriptor when the last SummaryFile sharing it is destroyed; all parts of one log
// share one.
struct SummaryFile::Descriptor {
  explicit Descriptor(int fd) : fd(fd) {}
  ~Descriptor() { ::close(fd); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

namespace {

int openForReading(const std::string& linuxPath) {
  return openRetrying(linuxPath, O_RDONLY | O_NONBLOCK);
}

}  // namespace

std::unique_ptr<SummaryFile> SummaryFile::open(const std::string& linuxPath) {
  const int fd = openForReading(linuxPath);
  if (fd < 0)
    return nullptr;
  std::unique_ptr<SummaryFile> file(new SummaryFile);
  file->descriptor_ = std::make_shared<const Descriptor>(fd);
  file->fd_ = fd;
  if (!file->readFront(kFirstRead, 0, true))
    return nullptr;
  return file;
}

SummaryLog SummaryFile::openLog(const std::string& linuxPath) {
  const int fd = openForReading(linuxPath);
  if (fd < 0)
    return {};
  auto descriptor = std::make_shared<const Descriptor>(fd);
  SummaryLog log = readLog(fd);
  for (std::unique_ptr<SummaryFile>& part : log.parts)
    part->descriptor_ = descriptor;
  return log;
}

SummaryLog SummaryFile::readLog(int fd) {
  SummaryLog log;
  struct stat st;
  if (::fstat(fd, &st) != 0)
    return log;
  log.fileBytes = static_cast<std::uint64_t>(st.st_size);
  // Each part starts where the previous part's recorded size ends. The first part that fails its
  // checks ends the log, and its bytes and all bytes after it stay out of soundBytes.
  while (log.soundBytes < log.fileBytes) {
    std::unique_ptr<SummaryFile> part(new SummaryFile);
    part->fd_ = fd;
    part->base_ = log.soundBytes;
    // whole is false because more parts may follow, so a part's recorded size need only fit in the
    // bytes that remain.
    if (!part->readFront(kFirstPartRead, log.fileBytes - log.soundBytes, false))
      break;
    log.soundBytes += part->fileSize();
    log.parts.push_back(std::move(part));
  }
  return log;
}

SummaryFile::~SummaryFile() = default;

bool SummaryFile::readFront(std::size_t firstRead, std::uint64_t length, bool whole) {
  front_.resize(firstRead);
  const std::size_t got = preadUpTo(fd_, front_.data(), front_.size(), base_);
  if (got < kHeaderSize)
    return false;
  const auto* h = reinterpret_cast<const unsigned char*>(front_.data());
  if (get32(h + kMagicAt) != kMagic || get32(h + kVersionAt) != kVersion)
    return false;
  slotCount_ = get32(h + kSlotCountAt);
  liveCount_ = get32(h + kLiveCountAt);
  bucketBits_ = get32(h + kBucketBitsAt);
  wordCount_ = get32(h + kWordCountAt);
  fileSize_ = get64(h + kFileSizeAt);
  const std::uint64_t frontHash = get64(h + kFrontHashAt);
  if (slotCount_ > kMaxSlots || liveCount_ > slotCount_ || bucketBits_ > kMaxBucketBits)
    return false;
  // The front is laid out as the header, then slotCount_ slots, then liveCount_ 4-byte slot
  // numbers in name order, then bucketCount() + 1 4-byte region starts. The last of those starts
  // is the file's end.
  nameOrderAt_ = kHeaderSize + std::size_t{slotCount_} * kSlotSize;
  bucketTableAt_ = nameOrderAt_ + std::size_t{liveCount_} * 4;
  const std::size_t frontSize = bucketTableAt_ + (std::size_t{bucketCount()} + 1) * 4;
  // The file must be as long as it says (a short first read tells the length
  // without asking), so that nothing is read or reserved beyond it.
  std::uint64_t actualSize = got;
  // A read that fills the buffer says nothing of the length. The length then comes from the
  // caller, or for the summary (length 0) from fstat minus base_.
  if (got == firstRead) {
    actualSize = length;
    struct stat st;
    if (length == 0 && ::fstat(fd_, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > base_)
      actualSize = static_cast<std::uint64_t>(st.st_size) - base_;
  }
  // Every word entry takes at least 9 bytes: a writer sizes its buckets by
  // the word count, which must not ask for more than the file can hold.
  if ((whole ? fileSize_ != actualSize : fileSize_ > actualSize) || frontSize > fileSize_ ||
      wordCount_ > (fileSize_ - frontSize) / 9)
    return false;
  if (frontSize <= got) {
    front_.resize(frontSize);
  } else {
    front_.resize(frontSize);
    if (!preadFully(fd_, front_.data() + got, frontSize - got, base_ + got))
      return false;
  }
  h = reinterpret_cast<const unsigned char*>(front_.data());
  // The hash is seeded with the header bytes before the hash field, then taken over the rest of
  // the front after the header.
  const std::uint64_t seed = bytesHash(h, kFrontHashAt);
  if (bytesHash(h + kHeaderSize, frontSize - kHeaderSize, seed) != frontHash)
    return false;

  // Written by this program and unchanged: the checks below catch a writer's
  // fault, not damage.
  std::uint32_t live = 0;
  for (std::uint32_t slot = 0; slot < slotCount_; ++slot)
    live += slotName(slot).empty() ? 0 : 1;
  if (live != liveCount_)
    return false;
  sortedNames_.clear();
  sortedNames_.reserve(liveCount_);
  // The name order must list only live slots, in strictly rising key order. Together with the live
  // count, this means each live slot appears exactly once and no two slots share a name.
  // sortedNames_ keeps these keys for liveSlot.
  for (std::uint32_t i = 0; i < liveCount_; ++i) {
    const std::uint32_t slot = get32(h + nameOrderAt_ + 4 * std::size_t{i});
    const std::string_view name = slot < slotCount_ ? slotName(slot) : std::string_view();
    if (name.empty())
      return false;
    const NameKey key = nameKey(name);
    if (i > 0 && sortedNames_.back() >= key)
      return false;
    sortedNames_.push_back(key);
  }
  std::uint64_t previous = frontSize;
  // Region starts must rise, with each region long enough to hold its trailing hash. The first
  // region must start right after the front, and the last start must be the file's size.
  for (std::uint32_t b = 0; b <= bucketCount(); ++b) {
    const std::uint64_t start = bucketStart(b);
    if (start < previous || (b > 0 && start - previous < kRegionHashSize))
      return false;
    previous = start;
  }
  return bucketStart(0) == frontSize && previous == fileSize_;
}

const unsigned char* SummaryFile::slotBytes(std::uint32_t slot) const {
  return reinterpret_cast<const unsigned char*>(front_.data()) + kHeaderSize +
         std::size_t{slot} * kSlotSize;
}

std::uint32_t SummaryFile::bucketStart(std::uint32_t bucket) const {
  return get32(reinterpret_cast<const unsigned char*>(front_.data()) + bucketTableAt_ +
               4 * std::size_t{bucket});
}

std::string_view SummaryFile::slotName(std::uint32_t slot) const {
  return nameIn(slotBytes(slot));
}

FileIdentity SummaryFile::slotIdentity(std::uint32_t slot) const {
  const unsigned char* s = slotBytes(slot);
  return {get64(s + kSlotDeviceAt), get64(s + kSlotInodeAt), get64(s + kSlotSizeAt),
          static_cast<std::int64_t>(get64(s + kSlotChangeSecondsAt)),
          get32(s + kSlotChangeNanosAt)};
}

// A name of at most kNameSize bytes, none of them zero: its bytes as two
// big-endian numbers, zero bytes behind. Two names compare as their keys do.
SummaryFile::NameKey SummaryFile::nameKey(std::string_view name) {
  static_assert(kNameSize == 16, "a name key holds 16 bytes");
  unsigned char bytes[kNameSize] = {};
  std::memcpy(bytes, name.data(), name.size());
  // Loading big-endian makes integer order equal byte order, so the key pairs order names as
  // unsigned bytes. A shorter name comes before a longer one it prefixes, because of the zero
  // padding.
  auto bigEndian = [](const unsigned char* p) {
    std::uint64_t value;
    std::memcpy(&value, p, 8);
    if constexpr (std::endian::native == std::endian::little)
      value = __builtin_bswap64(value);
    return value;
  };
  return {bigEndian(bytes), bigEndian(bytes + 8)};
}

std::optional<std::uint32_t> SummaryFile::liveSlot(std::string_view name) const {
  // A name that is empty, longer than kNameSize or holding a zero byte is refused before nameKey
  // copies it.
  if (name.empty() || name.size() > kNameSize || name.find('\0') != std::string_view::npos)
    return std::nullopt;  // no slot holds such a name
  const NameKey key = nameKey(name);
  // A key's position in sortedNames_ is also its position in the name order table, which holds the
  // slot number.
  const auto found = std::lower_bound(sortedNames_.begin(), sortedNames_.end(), key);
  if (found == sortedNames_.end() || *found != key)
    return std::nullopt;
  const auto* order = reinterpret_cast<const unsigned char*>(front_.data()) + nameOrderAt_;
  return get32(order + 4 * static_cast<std::size_t>(found - sortedNames_.begin()));
}

bool SummaryFile::readRegion(std::uint32_t bucket, std::string& entries) const {
  const std::uint32_t start = bucketStart(bucket);
  const std::uint32_t end = bucketStart(bucket + 1);
  // The last kRegionHashSize bytes of a region are the hash of the bytes before them. readFront
  // ensured each region is at least that long.
  entries.resize(end - start);
  if (!preadFully(fd_, entries.data(), entries.size(), base_ + start))
    return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(entries.data());
  const std::size_t size = entries.size() - kRegionHashSize;
  if (bytesHash(bytes, size) != get64(bytes + size))
    return false;
  entries.resize(size);
  return true;
}

bool SummaryFile::slotsOf(std::uint64_t hash, std::vector<std::uint32_t>& slots) const {
  slots.clear();
  std::string entries;
  const std::uint32_t bucket = bucketOf(hash, bucketBits_);
  if (!readRegion(bucket, entries))
    return false;
  EntryReader reader(entries);
  WordEntry entry;
  std::vector<std::uint32_t> found;
  std::uint64_t previous = 0;
  for (bool first = true; reader.next(entry); first = false) {
    // A region in disorder could hide the word in another place.
    if ((!first && entry.hash <= previous) || bucketOf(entry.hash, bucketBits_) != bucket)
      return false;
    previous = entry.hash;
    if (entry.hash != hash)
      continue;
    // Strict order allows at most one entry with the hash. Sorting and deduplicating still give a
    // clean list, whatever decodeSlots returns.
    if (!decodeSlots(entry, slotCount_, found))
      return false;
    slots.insert(slots.end(), found.begin(), found.end());
  }
  std::sort(slots.begin(), slots.end());
  slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
  // A reader stopped by damage fails the lookup even after the word was found, so a cut-off region
  // never passes as complete.
  return !reader.damaged();
}
