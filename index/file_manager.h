// file_manager: the block heap of one keyword index file. FileManager is the
// module FILEMGR of the system, the name its consistency checks report.
//
// FileManager hands out variable-size blocks (allocate), takes them back
// (deallocate), and keeps its record of free space inside the file, in a
// ring of FreeSpaceNode records (free_space_node.h, free_space_ring.h). All numbers are
// little-endian int32; an offset counts bytes from the start of the file;
// -1 means "none".
//
//      0 +------------------------------+
//        | start     int32              |  data offset of the first block, -1 until then
//      4 | end       int32              |  next block is cut from here
//      8 | nodeSize  int32              |  266 (90 accepted on open)
//     12 +------------------------------+
//        | FreeSpaceNode                |  first node of the ring, always here
//    278 +------------------------------+
//        | len | data ...               |  blocks; allocate() returns the data offset
//        +------------------------------+
//
// A block for a request of n bytes is len = (n + 7) & ~3 bytes long: an int32
// length word holding len, then the data (n = 8 gives 12, n = 488 gives 492).
// When a free range is used up but for less than 8 bytes, those bytes go with
// the block and its length word says so. Blocks carry no other marker.
//
// Invariants:
//   (1) The node at offset 12 is always in the ring; a ring of one has next 12.
//   (2) The entries of one node are sorted by loc; touching ranges of one node
//       are merged. Ranges in different nodes are never merged.
//   (3) The block at `start` is never given back.
//   (4) Header words and ring nodes are written the moment they change; closing
//       writes nothing of the manager's own.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "index/binary_file.h"
#include "index/coding.h"
#include "index/free_space_ring.h"
#include "index/storage_error.h"

class FileManager : public BinaryFile {
 public:
  static constexpr std::int32_t kHeaderSize = 12;
  static constexpr std::int32_t kFirstNode = 12;
  static constexpr std::int32_t kNodeSize = 266;
  static constexpr std::int32_t kLegacyNodeSize = 90;

  // Opens the file (BinaryFile modes) and prepares the header and the ring: a
  // new or empty file gets the header -1, 278, 266 and an empty node at 12. A
  // file that could not be opened leaves the manager without a ring (isOpen()
  // false); it then refuses to hand out or take back blocks.
  explicit FileManager(std::string path, Mode mode = Mode::OpenOrCreate,
                       std::size_t cachePages = kDefaultCachePages,
                       const OpenFolders* folders = nullptr);
  ~FileManager() override;

  std::int32_t allocate(std::int32_t size) {
    if (appendOnly_ && size >= 0 && start_ != -1)
      return appendBlock(size);
    return allocateFromRing(size);
  }
  // Ignores -1 and start(): the first block is never given back.
  void deallocate(std::int32_t offset);

  std::int32_t start() const { return start_; }
  std::int32_t end() const { return end_; }
  // 266 or 90; 0 without a ring.
  std::int32_t nodeSize() const { return list_ ? list_->nodeSize() : 0; }

  // Checked file access for the structures kept in the blocks: a negative
  // offset raises "[SEEKERR] Seek error", a failed transfer "[READERR] Read
  // error" or "[WRITEERR] Write error" (FileError of kind 1, 2, 3).
  void readOrThrow(std::int32_t offset, void* buffer, std::size_t count) {
    if (!readAt(offset, buffer, count))
      fail(offset < 0 ? FileError::Kind::Seek : FileError::Kind::Read);
  }
  void writeOrThrow(std::int32_t offset, const void* buffer, std::size_t count) {
    if (!writeAt(offset, buffer, count)) {
      fail(offset < 0 ? FileError::Kind::Seek : FileError::Kind::Write);
    }
  }
  std::int32_t readWord(std::int32_t offset) {
    unsigned char bytes[4];
    readOrThrow(offset, bytes, 4);
    return getInt32(bytes);
  }
  void writeWord(std::int32_t offset, std::int32_t value) {
    unsigned char bytes[4];
    putInt32(bytes, value);
    writeOrThrow(offset, bytes, 4);
  }
  [[noreturn]] void fail(FileError::Kind kind) const;

  // For the free-space list: the block starting at `end` grows the used area
  // by len (header word 1 rewritten at once); setEnd lowers it.
  std::int32_t cutFromEnd(std::uint32_t len) {
    if (end_ < 0 || std::int64_t{end_} + len > std::numeric_limits<std::int32_t>::max()) {
      fail(FileError::Kind::Write);  // the file cannot grow beyond int32 offsets
    }
    const std::int32_t block = end_;
    setEnd(static_cast<std::int32_t>(end_ + len));
    return block;
  }
  void setEnd(std::int32_t end) {
    end_ = end;
    writeWord(4, end_);
  }

 private:
  void createHeader();
  void readHeader();
  void requireList() const;
  std::int32_t allocateFromRing(std::int32_t size);

  // What the ring's allocate does when the ring is empty: the block is cut
  // from the end and gets its length word. Nothing is ever given back while an
  // index is built, so this is the way of every block but the first.
  std::int32_t appendBlock(std::int32_t size) {
    const std::uint32_t len = (static_cast<std::uint32_t>(size) + 7) & ~3u;
    const std::int32_t block = cutFromEnd(len);
    writeWord(block, static_cast<std::int32_t>(len));
    return block + 4;
  }

  std::unique_ptr<FreeSpaceList> list_;
  std::int32_t start_ = -1;
  std::int32_t end_ = -1;
  bool appendOnly_ = false;  // list_ is empty()
};
