/*
 * Wraps POSIX open, read and write so that EINTR is retried and partial transfers are continued,
 * giving callers a byte count or a success flag. preadSome is the one read that stops after a
 * single successful call.
 */
#include "kstbase/fd_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Runs transfer(done) until count bytes are moved; a transfer of -1 with
// EINTR is tried again, any other result below 1 ends it. Answers the bytes
// moved.
template <typename Transfer>
std::size_t repeat(std::size_t count, Transfer transfer) {
  // For example, with count 10 and transfers of 4 then 0, this answers 4, so a short answer means
  // end of file or an error.
  std::size_t done = 0;
  while (done < count) {
    const ssize_t moved = transfer(done);
    if (moved < 0 && errno == EINTR)
      continue;
    if (moved <= 0)
      break;
    done += static_cast<std::size_t>(moved);
  }
  return done;
}

}  // namespace

// O_CLOEXEC is always added; -1 comes back with errno set when the open fails for any reason other
// than EINTR.
int openRetrying(int folderFd, const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = ::openat(folderFd, path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int openRetrying(const std::string& path, int flags, mode_t mode) {
  return openRetrying(AT_FDCWD, path.c_str(), flags, mode);
}

std::size_t writeFully(int fd, const void* data, std::size_t count) {
  const auto* bytes = static_cast<const char*>(data);
  return repeat(count, [&](std::size_t done) { return ::write(fd, bytes + done, count - done); });
}

std::size_t pwriteFully(int fd, const void* data, std::size_t count, std::int64_t offset) {
  const auto* bytes = static_cast<const char*>(data);
  return repeat(count, [&](std::size_t done) {
    return ::pwrite(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
  });
}

// One pread, repeated only on EINTR: it may answer fewer bytes than asked, 0 at end of file or -1
// on error.
long preadSome(int fd, void* buffer, std::size_t count, std::int64_t offset) {
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, count, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR)
      return static_cast<long>(got);
  }
}

std::size_t preadUpTo(int fd, void* buffer, std::size_t count, std::int64_t offset) {
  auto* bytes = static_cast<char*>(buffer);
  return repeat(count, [&](std::size_t done) {
    return ::pread(fd, bytes + done, count - done, static_cast<off_t>(offset + done));
  });
}

bool preadFully(int fd, void* buffer, std::size_t count, std::int64_t offset) {
  return preadUpTo(fd, buffer, count, offset) == count;
}

// Bytes read before an error stay appended; the answer is true only at end of file.
bool readToEnd(int fd, std::string& bytes) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return got == 0;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}
