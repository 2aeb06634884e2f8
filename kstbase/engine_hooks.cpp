/*
 * Gives shapelib file hooks that ignore the name the engine asks for and open this thread's
 * pending path instead, so setPendingPath must run before DBFOpenLL or DBFCreateLL on the same
 * thread. Each open file is a HookFile holding the engine's logical position; reads are served
 * from a 64 KiB window refilled by pread, and writes go straight through pwrite and drop the
 * window. Short writes and failed closes raise a per-thread counter that callers compare around
 * DBFClose.
 */
#include "kstbase/engine_hooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "kstbase/fd_io.h"

namespace engine {
namespace {

constexpr std::size_t kWindow = 1 << 16;

// position is tracked here and not in the descriptor, since every transfer is a pread or pwrite at
// an explicit offset.
struct HookFile {
  int fd = -1;
  off_t position = 0;
  std::unique_ptr<char[]> window{new char[kWindow]};  // not cleared: only read bytes count
  off_t windowStart = 0;
  std::size_t windowLength = 0;  // valid bytes in the window
};

// Per thread: each table is opened, used and closed by one thread, and the
// indexer opens listing tables on several threads at once.
thread_local std::string g_pendingPath;
thread_local long g_ioFailures = 0;

HookFile* fileOf(SAFile file) {
  return reinterpret_cast<HookFile*>(file);
}

bool isSideFile(std::string_view name) {
  if (name.size() < 4)
    return false;
  std::string_view ext = name.substr(name.size() - 4);
  return ext == ".cpg" || ext == ".CPG";
}

// 'w' is tested before '+', so "wb+" creates and truncates, "rb+" opens read-write and "rb"
// read-only. Nothing opens while no pending path is set.
SAFile hookOpen(const char* name, const char* access) {
  if (isSideFile(name) || g_pendingPath.empty())
    return nullptr;
  std::string_view mode(access);
  int flags = O_RDONLY;
  if (mode.find('w') != std::string_view::npos) {
    flags = O_RDWR | O_CREAT | O_TRUNC;
  } else if (mode.find('+') != std::string_view::npos) {
    flags = O_RDWR;
  }
  // O_NONBLOCK: a named pipe in a table's place is refused below instead of
  // hanging the open; reading a regular file is not affected.
  int fd = ::open(g_pendingPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0)
    return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  auto* file = new HookFile;
  file->fd = fd;
  return reinterpret_cast<SAFile>(file);
}

// Serves bytes from the window and refills it at the position whenever the position falls outside
// it. For example, with a window of 0..65535, position 65500 and 100 bytes wanted, 36 bytes are
// copied, the window is refilled at 65536, then 64 more are copied.
SAOffset hookRead(void* buffer, SAOffset size, SAOffset count, SAFile handle) {
  HookFile* file = fileOf(handle);
  std::size_t wanted = static_cast<std::size_t>(size * count);
  char* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < wanted) {
    off_t at = file->position;
    if (at < file->windowStart ||
        at >= file->windowStart + static_cast<off_t>(file->windowLength)) {
      const long got = preadSome(file->fd, file->window.get(), kWindow, at);
      if (got <= 0)
        break;  // a short count: the table layer reports the record unreadable
      file->windowStart = at;
      file->windowLength = static_cast<std::size_t>(got);
    }
    std::size_t offset = static_cast<std::size_t>(at - file->windowStart);
    std::size_t take = std::min(wanted - done, file->windowLength - offset);
    std::memcpy(out + done, file->window.get() + offset, take);
    done += take;
    file->position += static_cast<off_t>(take);
  }
  // Answers whole items only, as fread does.
  return size == 0 ? 0 : done / size;
}

SAOffset hookWrite(void* buffer, SAOffset size, SAOffset count, SAFile handle) {
  HookFile* file = fileOf(handle);
  std::size_t wanted = static_cast<std::size_t>(size * count);
  const std::size_t done = pwriteFully(file->fd, buffer, wanted, file->position);
  file->position += static_cast<off_t>(done);
  if (done < wanted)
    ++g_ioFailures;
  file->windowLength = 0;  // the window may now be stale
  return size == 0 ? 0 : done / size;
}

// SEEK_SET uses base 0; the position may pass the end, where reads then come back short.
SAOffset hookSeek(SAFile handle, SAOffset offset, int whence) {
  HookFile* file = fileOf(handle);
  off_t base = 0;
  if (whence == SEEK_CUR) {
    base = file->position;
  } else if (whence == SEEK_END) {
    struct stat st;
    if (::fstat(file->fd, &st) != 0)
      return static_cast<SAOffset>(-1);
    base = st.st_size;
  }
  file->position = base + static_cast<off_t>(offset);
  return 0;
}

SAOffset hookTell(SAFile handle) {
  return static_cast<SAOffset>(fileOf(handle)->position);
}

// Writes are not buffered here, so there is nothing to flush.
int hookFlush(SAFile) {
  return 0;
}

int hookClose(SAFile handle) {
  HookFile* file = fileOf(handle);
  int result = ::close(file->fd);
  if (result != 0)
    ++g_ioFailures;
  delete file;
  return result;
}

// Reports success without deleting anything.
int hookRemove(const char*) {
  return 0;
}

// The engine's error texts are dropped.
void hookError(const char*) {}

double hookAtof(const char* text) {
  return std::strtod(text, nullptr);
}

SAHooks g_hooks = {hookOpen,  hookRead,  hookWrite,  hookSeek,  hookTell,
                   hookFlush, hookClose, hookRemove, hookError, hookAtof};

}  // namespace

SAHooks* hooks() {
  return &g_hooks;
}
void setPendingPath(const std::string& path) {
  g_pendingPath = path;
}
long ioFailures() {
  return g_ioFailures;
}

}  // namespace engine
