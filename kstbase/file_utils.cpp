#include "kstbase/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "kstbase/dos_path.h"

namespace {

constexpr int kDeleteFailed = 87;
constexpr int kTargetExists = 5;
constexpr int kCopyFailed = 1;

bool copyBytes(int in, int out) {
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got == 0)
      return true;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR)
          continue;
        return false;
      }
      done += put;
    }
  }
}

}  // namespace

int deleteFile(std::string_view path) {
  return ::unlink(resolveDosPath(path).c_str()) == 0 ? 0 : kDeleteFailed;
}

int moveFile(std::string_view from, std::string_view to) {
  if (::rename(resolveDosPath(from).c_str(), resolveDosPath(to).c_str()) == 0)
    return 0;
  int code = copyFile(from, to, 1);
  if (code != 0)
    return code;
  return deleteFile(from);
}

int copyFile(std::string_view from, std::string_view to, int flags) {
  if ((flags & 1) == 0 && dosPathExists(to))
    return kTargetExists;
  std::string source = resolveDosPath(from);
  std::string target = resolveDosPath(to);
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return kCopyFailed;
  int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return kCopyFailed;
  }
  bool ok = copyBytes(in, out);
  ok = (::close(out) == 0) && ok;
  ::close(in);
  if (!ok) {
    ::unlink(target.c_str());
    return kCopyFailed;
  }
  return 0;
}

int makeDirectory(std::string_view path) {
  return ::mkdir(resolveDosPath(path).c_str(), 0777) == 0 ? 0 : errno;
}

bool syncFile(std::string_view path) {
  int fd = ::open(resolveDosPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = ::fsync(fd) == 0;
  return (::close(fd) == 0) && ok;
}
