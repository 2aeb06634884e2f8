#include "kstbase/fresh_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "kstbase/fd_io.h"

namespace {

constexpr std::chrono::milliseconds kPollInterval{50};

// True when the path (not followed) names the file open at fd.
bool namesFile(const std::string& path, int fd) {
  struct stat byPath, byDescriptor;
  return ::lstat(path.c_str(), &byPath) == 0 && ::fstat(fd, &byDescriptor) == 0 &&
         byPath.st_dev == byDescriptor.st_dev && byPath.st_ino == byDescriptor.st_ino;
}

// flock() with a bounded wait; false when another run kept the lock (or the
// caller gave up).
bool lockWithin(int fd, std::chrono::steady_clock::time_point deadline,
                const std::function<void()>& onWait, const std::function<bool()>& cancelled,
                bool& announced) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
      return true;
    if (errno == EINTR)
      continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline ||
        (cancelled && cancelled()))
      return false;
    if (!announced && onWait)
      onWait();
    announced = true;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace

FreshFile::~FreshFile() {
  close();
}

FreshFile::Outcome FreshFile::create(const std::string& path, std::chrono::milliseconds patience,
                                     const std::function<void()>& onWait,
                                     const std::function<bool()>& cancelled) {
  close();
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool announced = false;
  for (;;) {
    int fd = openRetrying(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    const bool created = fd >= 0;
    if (!created) {
      if (errno != EEXIST)
        return Outcome::CannotCreate;
      fd = openRetrying(path, O_RDWR | O_NOFOLLOW | O_NONBLOCK);
      if (fd < 0) {
        // Gone meanwhile; or a link, or a file this run may not open: removed.
        if (errno != ENOENT && ::unlink(path.c_str()) != 0 && errno != ENOENT)
          return Outcome::CannotCreate;
        continue;
      }
    }
    if (!lockWithin(fd, deadline, onWait, cancelled, announced)) {
      ::close(fd);
      return Outcome::Busy;
    }
    if (!namesFile(path, fd)) {
      ::close(fd);  // renamed or removed by the run waited for
      continue;
    }
    if (created) {
      fd_ = fd;
      path_ = path;
      return Outcome::Created;
    }
    // Left by a run that failed or was killed (or put there by someone else):
    // it goes, and the next round creates the file anew.
    const bool removed = ::unlink(path.c_str()) == 0;
    ::close(fd);
    if (!removed)
      return Outcome::CannotCreate;
  }
}

bool FreshFile::close() {
  if (fd_ < 0)
    return true;
  const bool ok = ::close(fd_) == 0;
  fd_ = -1;
  return ok;
}
