// binary_file: the thin binary file layer under FileManager.
//
// A BinaryFile is one open file addressed by byte offset. Every operation
// answers true or false and raises nothing; FileManager and the tree turn a
// false into the storage's errors. Offsets of index files are int32, so the
// positioned operations take int32 offsets too.
//
// Opening (the path is a DOS path, resolved through resolveDosPath):
//   OpenOrCreate  open for reading and writing; only when no file exists under
//                 the path, create it empty. A file that exists but cannot be
//                 opened for update is left alone: no stream is opened.
//   ReadOnly      open what is under the path for reading; writes fail.
//                 openError() then tells a missing file (ENOENT) from one that
//                 cannot be opened. The open asks nothing more of the file (a
//                 search opens hundreds): what is no regular file fails its
//                 first read, and dropIfNotRegular() then closes it as if it
//                 had been missing.
//
// A file opened for update keeps a bounded cache of 4 KiB pages
// (page_cache.h): seeking is free, small reads and writes are memory copies,
// and pages reach the operating system when they leave the cache, on flush()
// and on close(). A file opened read-only keeps the extents it has read
// (read_cache.h) and never writes anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "index/open_folders.h"
#include "index/page_cache.h"
#include "index/read_cache.h"

class BinaryFile {
 public:
  enum class Mode { OpenOrCreate, ReadOnly };
  static constexpr std::size_t kDefaultCachePages = 1024;  // 4 MiB

  // A ReadOnly file whose folder `folders` holds is opened from there.
  explicit BinaryFile(std::string name, Mode mode = Mode::OpenOrCreate,
                      std::size_t cachePages = kDefaultCachePages,
                      const OpenFolders* folders = nullptr);
  // Closes the file; a failed write-back is lost here (call close() to see it).
  virtual ~BinaryFile();
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  const std::string& name() const { return name_; }
  bool isOpen() const { return fd_ >= 0; }
  bool readOnly() const { return readOnly_; }
  // Why opening failed (an errno value); 0 when the file is open.
  int openError() const { return openError_; }

  // True when the file system reports the path as present.
  static bool exists(std::string_view path);
  // True when the open file's length is 0.
  bool isEmpty() const;
  // The open file's length, data not yet written back included; 0 when closed
  // (a read-only file asks the operating system each time).
  std::int64_t size() const;
  // A read-only file that is no regular file (a folder, a FIFO, a device) is
  // closed, openError() becomes ENOENT and the answer is true; false for a
  // regular file or one that is not open.
  bool dropIfNotRegular();

  // Reads and writes at an offset; false for a negative offset, a closed
  // file, a read beyond the end or a write to a read-only file.
  bool readAt(std::int32_t offset, void* buffer, std::size_t count) {
    if (reader_)
      return reader_->read(offset, buffer, count);
    return cache_ && offset >= 0 && cache_->read(offset, buffer, count);
  }
  bool writeAt(std::int32_t offset, const void* buffer, std::size_t count) {
    return cache_ && offset >= 0 && cache_->write(offset, buffer, count);
  }

  // Writes every cached change to the operating system.
  bool flush();
  // flush(), then asks the operating system to put the data on the disk
  // (fdatasync: the data and what is needed to read it back, such as the
  // length; not the times of access and change).
  bool sync();
  // The same for a file by its path, closed or open elsewhere.
  static bool sync(std::string_view path);
  // flush() and close the descriptor; later operations fail. True when every
  // write reached the operating system and the descriptor closed cleanly.
  bool close();

 private:
  std::string name_;
  bool readOnly_;
  int fd_ = -1;
  int openError_ = 0;
  std::optional<PageCache> cache_;   // opened for update; held in place: no allocation
  std::optional<ReadCache> reader_;  // opened read-only
};
