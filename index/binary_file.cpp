#include "index/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kstbase/dos_path.h"
#include "kstbase/fd_io.h"

namespace {

// Opens from the folder held open when the path lies in one.
int openFrom(const OpenFolders* folders, const std::string& path, int flags) {
  if (folders == nullptr)
    return openRetrying(path, flags);
  const auto [folder, name] = folders->locate(path);
  return openRetrying(folder, name, flags);
}

// Opens for update; creates the file only when nothing exists under the path.
// A symbolic link is never followed: an index is written only in a file that
// stands under its own name.
int openOrCreate(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = openRetrying(path, O_RDWR | O_NOFOLLOW);
    if (fd >= 0 || errno != ENOENT)
      return fd;
    fd = openRetrying(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
    // Someone created it between the two calls: open what is there now.
  }
  return -1;
}

// Opens an existing file for reading, non-blocking so that a FIFO under the
// name is refused instead of waited on (regular files ignore the flag). A
// search opens hundreds of index files per request, so the DOS path is first
// tried as written, separators turned into "/": when that opens, every
// component exists under its exact name, which is what resolveDosPath would
// have chosen; only a path that does not open so is resolved component by
// component (and opened again when that gives another path). The path as
// written is opened from its folder when `folders` holds that.
int openForReading(const std::string& dosPath, const OpenFolders* folders) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK;
  const std::string literal = literalDosPath(dosPath);
  int fd = literal.empty() ? -1 : openFrom(folders, literal, kFlags);
  if (fd >= 0 || (!literal.empty() && errno != ENOENT))
    return fd;
  const std::string resolved = resolveDosPath(dosPath);
  if (resolved == literal) {
    errno = ENOENT;
    return -1;
  }
  return openRetrying(resolved, kFlags);
}

}  // namespace

BinaryFile::BinaryFile(std::string name, Mode mode, std::size_t cachePages,
                       const OpenFolders* folders)
    : name_(std::move(name)), readOnly_(mode == Mode::ReadOnly) {
  fd_ = readOnly_ ? openForReading(name_, folders) : openOrCreate(resolveDosPath(name_));
  if (fd_ < 0) {
    openError_ = errno;
    return;
  }
  if (readOnly_) {
    reader_.emplace(fd_);
    return;
  }
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    openError_ = ENOENT;  // no regular file
    ::close(fd_);
    fd_ = -1;
    return;
  }
  cache_.emplace(fd_, st.st_size, cachePages, !readOnly_);
}

BinaryFile::~BinaryFile() {
  close();
}

bool BinaryFile::exists(std::string_view path) {
  return dosPathExists(path);
}

bool BinaryFile::isEmpty() const {
  return size() == 0;
}

std::int64_t BinaryFile::size() const {
  if (reader_) {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? st.st_size : 0;
  }
  return cache_ ? cache_->size() : 0;
}

bool BinaryFile::dropIfNotRegular() {
  struct stat st;
  if (!readOnly_ || !isOpen() || (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)))
    return false;
  reader_.reset();
  ::close(fd_);
  fd_ = -1;
  openError_ = ENOENT;
  return true;
}

bool BinaryFile::flush() {
  return isOpen() && (reader_.has_value() || cache_->flush());
}

bool BinaryFile::sync() {
  return flush() && ::fdatasync(fd_) == 0;
}

bool BinaryFile::sync(std::string_view path) {
  const int fd = openRetrying(resolveDosPath(path), O_RDONLY);
  if (fd < 0)
    return false;
  const bool ok = ::fdatasync(fd) == 0;
  return (::close(fd) == 0) && ok;
}

bool BinaryFile::close() {
  if (!isOpen())
    return true;
  bool ok = reader_.has_value() || cache_->flush();
  cache_.reset();
  reader_.reset();
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  return ok;
}
