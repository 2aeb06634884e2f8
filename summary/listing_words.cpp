/*
 * Reads one index file through a single descriptor and yields its identity and the hash of every
 * key of its tree, or nothing when any check fails. treeRoot checks the file header, the
 * free-space node and the tree header, then returns the root's offset. TreeWalk descends from that
 * root depth first, gathering key hashes and stopping at the first node it cannot read. identityOf
 * turns a stat into the identity that is compared before and after the read; fileIdentity and
 * openFileIdentity give the same identity for a path or an open descriptor.
 */
#include "summary/listing_words.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "index/word_map.h"
#include "kstbase/fd_io.h"

namespace {

using summary_format::FileIdentity;

// The layout readListingWords accepts (see index/FORMAT.md).
constexpr std::int32_t kNodeSize = 266;
// The free-space node follows the three 4-byte header fields read at offsets 0, 4 and 8 (start,
// end and node size).
constexpr std::int32_t kRingAt = 12;
constexpr unsigned kRingMagic = 0x1235;
constexpr std::size_t kRingCountAt = 258, kRingNextAt = 262;
constexpr std::int32_t kTreeVersion = 512;
constexpr std::size_t kTreeHeaderSize = 40;
// Each tree node starts with its key count. Child offsets begin at kChildAt, and keys begin at
// kKeyAt. Twenty 16-byte keys from 168 end exactly at 488, the node size, and 21 child offsets
// from 4 end at 88.
constexpr std::size_t kTreeNodeSize = 488;
constexpr std::size_t kChildAt = 4, kKeyAt = 168, kKeyLength = 16;
constexpr std::int32_t kMaxKeys = 20;
// Bounds the recursion of TreeWalk::visit, so a damaged tree cannot use up the stack.
constexpr int kMaxDepth = 64;

FileIdentity identityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_ctim.tv_sec),
          static_cast<std::uint32_t>(st.st_ctim.tv_nsec)};
}

std::int32_t int32At(std::string_view bytes, std::size_t at) {
  return static_cast<std::int32_t>(
      summary_format::get32(reinterpret_cast<const unsigned char*>(bytes.data()) + at));
}

class TreeWalk {
 public:
  explicit TreeWalk(std::string_view bytes) : bytes_(bytes) {}

  // False at the first node a search could not read, and when the walk meets
  // more nodes than the file can hold (a damaged tree whose children lead in
  // circles would make it endless).
  bool visit(std::int32_t offset, int depth) {
    // nodes_ counts every visit of the whole walk. For example, a 4,880-byte file fits at most 10
    // nodes, so an eleventh visit means the walk is revisiting nodes, and it stops.
    if (depth >= kMaxDepth || offset < 0 ||
        static_cast<std::uint64_t>(offset) + kTreeNodeSize > bytes_.size() ||
        ++nodes_ > bytes_.size() / kTreeNodeSize)
      return false;
    const auto node = static_cast<std::size_t>(offset);
    const std::int32_t count = int32At(bytes_, node);
    if (count < 1 || count > kMaxKeys)
      return false;
    const auto* keys = reinterpret_cast<const unsigned char*>(bytes_.data()) + node + kKeyAt;
    for (std::int32_t i = 0; i < count; ++i)
      hashes.push_back(summary_format::slotHash(keys + kKeyLength * static_cast<std::size_t>(i)));
    // A node with count keys has count + 1 children. A value of -1 marks an absent child; any
    // other value must lead to a readable node.
    for (std::int32_t i = 0; i <= count; ++i) {
      const std::int32_t child = int32At(bytes_, node + kChildAt + 4 * static_cast<std::size_t>(i));
      if (child != -1 && !visit(child, depth + 1))
        return false;
    }
    return true;
  }

  std::vector<std::uint64_t> hashes;

 private:
  std::string_view bytes_;
  std::size_t nodes_ = 0;
};

// The checks of the header above; the tree's root, or nothing.
std::optional<std::int32_t> treeRoot(std::string_view bytes) {
  // The file must hold at least the 12-byte header and the whole free-space node, which makes 278
  // bytes.
  if (bytes.size() < static_cast<std::size_t>(kRingAt + kNodeSize))
    return std::nullopt;
  const std::int32_t start = int32At(bytes, 0);
  const std::int32_t end = int32At(bytes, 4);
  if (int32At(bytes, 8) != kNodeSize || end < 0 || static_cast<std::size_t>(end) != bytes.size())
    return std::nullopt;
  const auto* ring = reinterpret_cast<const unsigned char*>(bytes.data()) + kRingAt;
  // The free-space node needs its magic, a zero count and a next link back to its own offset,
  // which is an empty ring.
  if ((ring[0] | ring[1] << 8) != kRingMagic || summary_format::get32(ring + kRingCountAt) != 0 ||
      static_cast<std::int32_t>(summary_format::get32(ring + kRingNextAt)) != kRingAt)
    return std::nullopt;
  if (start < 0 || static_cast<std::uint64_t>(start) + kTreeHeaderSize > bytes.size())
    return std::nullopt;
  const auto header = static_cast<std::size_t>(start);
  if (int32At(bytes, header + 8) != kTreeVersion || int32At(bytes, header + 16) != 16 ||
      int32At(bytes, header + 20) != 10 || (int32At(bytes, header + 36) & 1) != 0)
    return std::nullopt;
  // The root offset is the first field of the tree header. A value of -1 is an empty tree, which
  // readListingWords records with no hashes.
  return int32At(bytes, header);
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const std::string& linuxPath) {
  return fileIdentity(AT_FDCWD, linuxPath.c_str());
}

std::optional<FileIdentity> fileIdentity(int folderFd, const char* path) {
  struct stat st;
  if (::fstatat(folderFd, path, &st, 0) != 0 || !S_ISREG(st.st_mode))
    return std::nullopt;
  return identityOf(st);
}

std::optional<FileIdentity> openFileIdentity(int fd) {
  struct stat st;
  // Applies the same size bounds as readListingWords, so a file noted by its descriptor passes the
  // same size limits as one read by its path.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<std::uint64_t>(st.st_size) > kMaxSummarisedFileSize)
    return std::nullopt;
  return identityOf(st);
}

std::vector<std::uint64_t> wordMapHashes(const WordMap& words) {
  std::vector<std::uint64_t> hashes;
  hashes.reserve(words.size());
  for (const WordMap::Entry& entry : words.entries())
    hashes.push_back(summary_format::slotHash(entry.key));
  return hashes;
}

std::optional<ListingWords> readListingWords(const std::string& linuxPath) {
  const int fd = openRetrying(linuxPath, O_RDONLY | O_NONBLOCK);
  if (fd < 0)
    return std::nullopt;
  // One buffer per thread, kept from file to file: a fresh one would cost its
  // zeroing and page faults every time.
  thread_local std::unique_ptr<char[]> buffer;
  thread_local std::size_t capacity = 0;
  std::optional<ListingWords> result;
  struct stat before, after;
  if (::fstat(fd, &before) == 0 && S_ISREG(before.st_mode) && before.st_size > 0 &&
      static_cast<std::uint64_t>(before.st_size) <= kMaxSummarisedFileSize) {
    const auto size = static_cast<std::size_t>(before.st_size);
    // The thread's buffer only grows, up to the largest file it has read. bytes views just the
    // first size bytes of it.
    if (capacity < size) {
      buffer.reset(new char[size]);
      capacity = size;
    }
    const std::string_view bytes(buffer.get(), size);
    // Any write during the read changes the size or the change time that fstat reports, so the
    // words are recorded only for an unchanged file.
    if (preadFully(fd, buffer.get(), size, 0) && ::fstat(fd, &after) == 0 &&
        identityOf(before) == identityOf(after)) {
      if (const std::optional<std::int32_t> root = treeRoot(bytes)) {
        TreeWalk walk(bytes);
        if (*root == -1 || walk.visit(*root, 0))
          result = ListingWords{identityOf(before), std::move(walk.hashes)};
      }
    }
  }
  ::close(fd);
  return result;
}
