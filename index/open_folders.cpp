/*
 * Opens each given folder once as a directory descriptor and maps a path whose parent folder is
 * held to that descriptor and its last name; the descriptors close with the object.
 */
#include "index/open_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include "kstbase/dos_path.h"

OpenFolders::OpenFolders(const std::vector<std::string>& dosFolders) {
  for (const std::string& folder : dosFolders) {
    std::string literal = literalDosPath(folder);
    const int fd = ::open(literal.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is skipped, so locate() falls back to the whole path.
    if (fd >= 0)
      folders_.emplace_back(std::move(literal), fd);
  }
}

OpenFolders::~OpenFolders() {
  for (const auto& [literal, fd] : folders_)
    ::close(fd);
}

std::pair<int, const char*> OpenFolders::locate(const std::string& literalPath) const {
  const std::size_t slash = literalPath.rfind('/');
  // No slash, or a trailing slash that would leave an empty name, keeps the whole path.
  if (slash != std::string::npos && slash + 1 < literalPath.size()) {
    const std::string_view folder(literalPath.data(), slash);
    for (const auto& [literal, fd] : folders_) {
      if (literal == folder)
        return {fd, literalPath.c_str() + slash + 1};
    }
  }
  return {AT_FDCWD, literalPath.c_str()};
}
