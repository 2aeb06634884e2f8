#include "indexer/build_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "kstbase/console_log.h"
#include "kstbase/dos_path.h"
#include "kstbase/system_error.h"

namespace {

constexpr std::chrono::milliseconds kPollInterval{50};

// Opens the file for update, creating it when missing. A file left by an
// earlier run that cannot be opened for update is removed and created anew.
int openForUpdate(const std::string& path, const std::string& dosPath) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
      return fd;
    const bool removable = fd < 0 && (errno == EACCES || errno == EPERM);
    if (fd >= 0)
      ::close(fd);
    if (!removable || ::unlink(path.c_str()) != 0)
      break;
  }
  throw SystemError(dosPath + " cannot be created.");
}

// True when the path names the file open at fd.
bool namesFile(const std::string& path, int fd) {
  struct stat byPath, byDescriptor;
  return ::stat(path.c_str(), &byPath) == 0 && ::fstat(fd, &byDescriptor) == 0 &&
         byPath.st_dev == byDescriptor.st_dev && byPath.st_ino == byDescriptor.st_ino;
}

// flock() with a bounded wait; false when another run kept the lock.
bool lockWithin(int fd, const std::string& dosPath, std::chrono::steady_clock::time_point deadline,
                bool& announced) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
      return true;
    if (errno == EINTR)
      continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline)
      return false;
    if (!announced) {
      consoleLog() << "Waiting for another run to finish " << dosPath << "." << ConsoleLog::endl;
      consoleLog().flush();
      announced = true;
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace

BuildLock::BuildLock(const std::string& buildingPath, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  bool announced = false;
  for (;;) {
    const std::string path = resolveDosPath(buildingPath);
    int fd = openForUpdate(path, buildingPath);
    if (!lockWithin(fd, buildingPath, deadline, announced)) {
      ::close(fd);
      throw SystemError(buildingPath + " is being built by another run.");
    }
    if (namesFile(path, fd)) {
      fd_ = fd;
      break;
    }
    ::close(fd);  // renamed or removed by the run waited for: take the new file
  }
  if (::ftruncate(fd_, 0) != 0) {
    ::close(fd_);
    throw SystemError(buildingPath + " cannot be created.");
  }
}

BuildLock::~BuildLock() {
  ::close(fd_);
}
