// fault_shim: a preloaded library (LD_PRELOAD) that makes the file system
// fail the program the way a full disk or a crash would, for the reliability
// tests. It wraps the C library's file calls; only paths that contain the
// text of ZAR_FAULT_MATCH are touched (absolute paths; a descriptor's path is
// read from /proc/self/fd). Settings, all from the environment:
//
//   ZAR_FAULT_MATCH=text         the files watched; nothing is done without it
//   ZAR_FAULT_ENOSPC_AFTER=n     once n bytes in all have been written to
//                                watched files, writes fail with ENOSPC (the
//                                write that crosses n writes what still fits)
//   ZAR_FAULT_SYNC=1             fsync/fdatasync of a watched file fail (EIO)
//   ZAR_FAULT_RENAME=1           renaming a watched file fails (EIO)
//   ZAR_FAULT_KILL_AT=k          the k-th change of a watched file kills the
//                                process (SIGKILL) before the change is made
//   ZAR_FAULT_COUNT_TO=path      at exit, the number of changes made to
//                                watched files is written to path
//
// A change is: an open that creates or truncates, a write, a truncation, a
// sync, a rename or a removal. Interposition and the sanitizers' runtime do not
// mix, so the tests that use the shim do not run in the sanitizer build.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Settings {
  const char* match = nullptr;
  long long enospcAfter = -1;
  bool failSync = false;
  bool failRename = false;
  long long killAt = -1;
  const char* countTo = nullptr;
};

Settings& settings() {
  static Settings s = [] {
    Settings r;
    r.match = std::getenv("ZAR_FAULT_MATCH");
    if (const char* v = std::getenv("ZAR_FAULT_ENOSPC_AFTER"))
      r.enospcAfter = std::atoll(v);
    r.failSync = std::getenv("ZAR_FAULT_SYNC") != nullptr;
    r.failRename = std::getenv("ZAR_FAULT_RENAME") != nullptr;
    if (const char* v = std::getenv("ZAR_FAULT_KILL_AT"))
      r.killAt = std::atoll(v);
    r.countTo = std::getenv("ZAR_FAULT_COUNT_TO");
    return r;
  }();
  return s;
}

std::atomic<long long> g_changes = 0;  // the indexer changes files on several threads
std::atomic<long long> g_written = 0;

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool watchedPath(const char* path) {
  const char* match = settings().match;
  if (match == nullptr || path == nullptr)
    return false;
  if (path[0] == '/')
    return std::strstr(path, match) != nullptr;
  char absolute[PATH_MAX * 2];
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr)
    return false;
  std::snprintf(absolute, sizeof absolute, "%s/%s", cwd, path);
  return std::strstr(absolute, match) != nullptr;
}

bool watchedDescriptor(int fd) {
  if (settings().match == nullptr || fd < 0)
    return false;
  char link[64];
  char path[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0)
    return false;
  path[n] = '\0';
  return watchedPath(path);
}

// Counts one change of a watched file; the chosen one is never made.
void change() {
  if (++g_changes == settings().killAt)
    ::kill(::getpid(), SIGKILL);
}

// How many of `count` bytes a write to a watched file may still put; -1 with
// errno ENOSPC when none.
ssize_t allowance(std::size_t count) {
  const long long limit = settings().enospcAfter;
  if (limit < 0)
    return static_cast<ssize_t>(count);
  const long long room = limit - g_written;
  if (room <= 0) {
    errno = ENOSPC;
    return -1;
  }
  return static_cast<ssize_t>(room < static_cast<long long>(count) ? room : count);
}

void account(ssize_t put) {
  if (put > 0)
    g_written += put;
}

struct CountAtExit {
  ~CountAtExit() {
    if (settings().countTo == nullptr)
      return;
    if (std::FILE* f = std::fopen(settings().countTo, "w")) {
      std::fprintf(f, "%lld\n", g_changes.load());
      std::fclose(f);
    }
  }
} g_countAtExit;

bool changesFile(int flags) {
  return (flags & (O_CREAT | O_TRUNC)) != 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  if (changesFile(flags) && watchedPath(path))
    change();
  return next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  if (changesFile(flags) && watchedPath(path))
    change();
  return next<int (*)(const char*, int, ...)>("open64")(path, flags, mode);
}

ssize_t write(int fd, const void* buffer, std::size_t count) {
  static auto real = next<ssize_t (*)(int, const void*, std::size_t)>("write");
  if (!watchedDescriptor(fd))
    return real(fd, buffer, count);
  change();
  ssize_t allowed = allowance(count);
  if (allowed < 0)
    return -1;
  ssize_t put = real(fd, buffer, static_cast<std::size_t>(allowed));
  account(put);
  return put;
}

ssize_t pwrite(int fd, const void* buffer, std::size_t count, off_t offset) {
  static auto real = next<ssize_t (*)(int, const void*, std::size_t, off_t)>("pwrite");
  if (!watchedDescriptor(fd))
    return real(fd, buffer, count, offset);
  change();
  ssize_t allowed = allowance(count);
  if (allowed < 0)
    return -1;
  ssize_t put = real(fd, buffer, static_cast<std::size_t>(allowed), offset);
  account(put);
  return put;
}

ssize_t pwrite64(int fd, const void* buffer, std::size_t count, off64_t offset) {
  return pwrite(fd, buffer, count, static_cast<off_t>(offset));
}

ssize_t writev(int fd, const struct iovec* vector, int count) {
  static auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  if (!watchedDescriptor(fd))
    return real(fd, vector, count);
  // Watched files are written piece by piece, so that the limit can cut.
  ssize_t total = 0;
  for (int i = 0; i < count; ++i) {
    ssize_t put = write(fd, vector[i].iov_base, vector[i].iov_len);
    if (put < 0)
      return total > 0 ? total : -1;
    total += put;
    if (static_cast<std::size_t>(put) < vector[i].iov_len)
      break;
  }
  return total;
}

int ftruncate(int fd, off_t length) {
  static auto real = next<int (*)(int, off_t)>("ftruncate");
  if (watchedDescriptor(fd))
    change();
  return real(fd, length);
}

int ftruncate64(int fd, off64_t length) {
  return ftruncate(fd, static_cast<off_t>(length));
}

int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  if (watchedDescriptor(fd)) {
    change();
    if (settings().failSync) {
      errno = EIO;
      return -1;
    }
  }
  return real(fd);
}

int fdatasync(int fd) {
  static auto real = next<int (*)(int)>("fdatasync");
  if (watchedDescriptor(fd)) {
    change();
    if (settings().failSync) {
      errno = EIO;
      return -1;
    }
  }
  return real(fd);
}

int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  if (watchedPath(from) || watchedPath(to)) {
    change();
    if (settings().failRename) {
      errno = EIO;
      return -1;
    }
  }
  return real(from, to);
}

int unlink(const char* path) {
  static auto real = next<int (*)(const char*)>("unlink");
  if (watchedPath(path))
    change();
  return real(path);
}

}  // extern "C"
