// read_cache: the bytes a read-only file has read, kept as the extents the
// reads brought in.
//
// A search opens each index it names once, descends its tree (a 12-byte
// file header, a 266-byte free-space node and a 40-byte tree header at the
// start, then one 488-byte node per level) and walks a few occurrence chains
// (8 bytes per node, scattered over the file). Whole 4 KiB pages would copy
// eight times what a tree node needs, and one read per chain node would make
// a long chain a system call per record. So a read that misses:
//
//   count >= kExactRead   (headers, tree nodes) reads just the bytes asked;
//   smaller               (chain nodes, single words) reads a window that
//                         ends where the asked bytes end. Its size follows
//                         how many small reads the last window served: one
//                         (a sparse chain, a rare word) halves it, down to
//                         kFirstWindow; one per 2 KiB or more (a dense chain,
//                         a common word) doubles it, up to kMaxWindow. A
//                         rare word's chain costs a few small reads, a long
//                         one large sequential pieces.
//
// Windows reach backwards because chains do: after its head, a chain gives
// its nodes from the newest (near the end of the file) back to the oldest. A
// window that would start before the file starts is moved to start at 0 (the
// file header, the first free-space node and the tree header come in with
// the first read of the header word).
//
// The file's length is never asked: a read beyond the end comes back short
// and fails, and the end it showed fails every later read beyond it without
// a system call. Extents are kept until they hold kMaxBytes, then all are
// dropped. The buffer goes to the next cache of the thread when this one is
// destroyed (a search reads hundreds of files one after the other).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class ReadCache {
 public:
  static constexpr std::size_t kExactRead = 64;
  static constexpr std::size_t kFirstWindow = 512;
  static constexpr std::size_t kMaxWindow = 128 * 1024;
  static constexpr std::size_t kMaxBytes = 512 * 1024;

  // fd stays owned by the caller.
  explicit ReadCache(int fd);
  ~ReadCache();
  ReadCache(const ReadCache&) = delete;
  ReadCache& operator=(const ReadCache&) = delete;

  // False, transferring nothing, when the range does not lie wholly in the
  // file or the file cannot be read.
  bool read(std::int64_t offset, void* buffer, std::size_t count);

  // The reads made so far (for tests).
  int readsMade() const { return reads_; }

 private:
  struct Extent {
    std::int64_t offset;  // in the file
    std::size_t at;       // in bytes_
    std::size_t length;
  };

  const Extent* find(std::int64_t offset, std::size_t count);
  const Extent* load(std::int64_t offset, std::size_t count);
  unsigned char* room(std::size_t length);

  int fd_;
  std::int64_t end_ = -1;  // the file's end once a read came back short; -1 unknown
  std::size_t window_ = kFirstWindow;
  std::size_t served_ = 0;  // small reads since the last small read that missed
  std::size_t last_ = 0;    // the extent that served the last read
  std::vector<Extent> extents_;
  std::unique_ptr<unsigned char[]> bytes_;  // the extents' bytes, one after the other
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  int reads_ = 0;
};
