/*
 * Thin wrappers that resolve a DOS path to a host path, call the system and turn the result into a
 * small status code instead of raising.
 */
#include "kstbase/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "kstbase/dos_path.h"

namespace {

constexpr int kDeleteFailed = 87;

}  // namespace

int deleteFile(std::string_view path) {
  return ::unlink(resolveDosPath(path).c_str()) == 0 ? 0 : kDeleteFailed;
}

int makeDirectory(std::string_view path) {
  return ::mkdir(resolveDosPath(path).c_str(), 0777) == 0 ? 0 : errno;
}

bool syncFile(std::string_view path) {
  int fd = ::open(resolveDosPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  bool ok = ::fsync(fd) == 0;
  // The descriptor is closed even when fsync failed; success needs both calls to succeed.
  return (::close(fd) == 0) && ok;
}
