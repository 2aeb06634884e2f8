// page_cache: a bounded cache of 4 KiB file pages between BinaryFile and the
// operating system.
//
// The index storage reads and writes many small pieces (a 4-byte length word,
// an 8-byte chain node, a 488-byte tree node) at scattered offsets. The cache
// turns them into whole-page pread/pwrite calls: a piece of a cached page is a
// memory copy, and a page is read from the file once and written back once when
// it leaves the cache dirty, or when the owner flushes.
//
//   size()      the file's logical length: its length on disk, extended by every
//               write beyond it (the bytes between are zero, as in a file hole)
//   read        fails, transferring nothing, when the range ends beyond size()
//   write       fails when the cache was opened read-only
//   flush       writes every dirty page back, in file order (a read-only
//               cache has none: it never writes)
//
// At most maxPages pages are held (memory is maxPages x 4 KiB, allocated as
// pages are first used: the slots and the page index grow with the pages in
// use, so opening a file costs nothing however large the bound; an area run
// opens a file per listing). Eviction follows the clock scheme, an approximation of
// least-recently-used that costs O(1) per access: a page touched since the
// hand last passed it gets another round. A page that lies wholly beyond the
// length on disk is never read, so appending costs no reads. Not thread-safe;
// one cache per open file descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class PageCache {
 public:
  static constexpr std::size_t kPageSize = 4096;

  // fd stays owned by the caller. diskSize is the file's length at open.
  PageCache(int fd, std::int64_t diskSize, std::size_t maxPages, bool writable);
  // Writes nothing back (the owner flushes); the page buffers go to the next
  // cache of the thread.
  ~PageCache();
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  std::int64_t size() const { return size_; }

  bool read(std::int64_t offset, void* buffer, std::size_t count) {
    if (offset >= 0 && offset <= size_ - static_cast<std::int64_t>(count)) {
      if (Slot* slot = recentSlot(offset, count)) {
        std::memcpy(buffer, slot->data.get() + (offset & kOffsetMask), count);
        return true;
      }
    }
    return readPages(offset, buffer, count);
  }

  bool write(std::int64_t offset, const void* buffer, std::size_t count) {
    if (writable_ && offset >= 0) {
      if (Slot* slot = recentSlot(offset, count)) {
        std::memcpy(slot->data.get() + (offset & kOffsetMask), buffer, count);
        slot->dirty = true;
        if (offset + static_cast<std::int64_t>(count) > size_) {
          size_ = offset + static_cast<std::int64_t>(count);
        }
        return true;
      }
    }
    return writePages(offset, buffer, count);
  }

  bool flush();

 private:
  struct Slot {
    std::int64_t page = -1;  // page number held, -1 when free
    bool used = false;       // touched since the clock hand last passed
    bool dirty = false;
    std::unique_ptr<unsigned char[]> data;
  };

  static constexpr std::int64_t kOffsetMask = kPageSize - 1;
  static constexpr int kRecent = 64;

  // The fast path: a piece within one page that is among the recently used
  // pages (a direct-mapped table by page number, checked against the slot, so
  // that an evicted page simply misses; 64 entries cover the whole of most
  // index files).
  Slot* recentSlot(std::int64_t offset, std::size_t count) {
    if ((offset & kOffsetMask) + static_cast<std::int64_t>(count) >
        static_cast<std::int64_t>(kPageSize)) {
      return nullptr;
    }
    const std::int64_t page = offset / static_cast<std::int64_t>(kPageSize);
    const int index = recent_[page % kRecent];
    if (index < 0)
      return nullptr;
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    if (slot.page != page)
      return nullptr;
    slot.used = true;
    return &slot;
  }

  bool readPages(std::int64_t offset, void* buffer, std::size_t count);
  bool writePages(std::int64_t offset, const void* buffer, std::size_t count);

  // The slot holding the page, loading it (and evicting another) when needed;
  // nullptr when a read or write-back failed.
  Slot* pageSlot(std::int64_t page);
  Slot* loadPage(std::int64_t page);
  int victimSlot();
  bool writeBack(Slot& slot);

  // Page number -> slot index, open addressing with linear probing.
  void rehash(std::size_t buckets);
  int lookup(std::int64_t page) const;
  void insertIndex(std::int64_t page, int slot);
  void eraseIndex(std::int64_t page);
  std::size_t bucketOf(std::int64_t page) const;

  int fd_;
  bool writable_;
  std::int64_t diskSize_;  // length of the file on disk as far as we know
  std::int64_t size_;      // logical length
  std::size_t maxPages_;
  std::size_t hand_ = 0;      // the clock hand: the next slot considered for eviction
  std::vector<Slot> slots_;   // grows up to maxPages_ as pages are first used
  std::vector<int> buckets_;  // slot index or -1; at most half full
  int recent_[kRecent];       // slot index or -1
};
