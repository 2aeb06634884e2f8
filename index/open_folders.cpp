#include "index/open_folders.h"

#include <fcntl.h>
#include <unistd.h>

#include "kstbase/dos_path.h"

OpenFolders::OpenFolders(const std::vector<std::string>& dosFolders) {
  for (const std::string& folder : dosFolders) {
    std::string literal = literalDosPath(folder);
    const int fd = ::open(literal.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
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
  if (slash != std::string::npos && slash + 1 < literalPath.size()) {
    if (const int fd = folder(std::string_view(literalPath.data(), slash)); fd >= 0)
      return {fd, literalPath.c_str() + slash + 1};
  }
  return {-1, literalPath.c_str()};
}

int OpenFolders::folder(std::string_view literalFolder) const {
  for (const auto& [literal, fd] : folders_) {
    if (literal == literalFolder)
      return fd;
  }
  return -1;
}
