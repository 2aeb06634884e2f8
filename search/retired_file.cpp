#include "search/retired_file.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace {

constexpr char kMark = '~';

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

RetiredFile::RetiredFile(std::string path) : path_(std::move(path)) {
  std::string name = path_ + kMark + std::to_string(::getpid());
  if (::link(path_.c_str(), name.c_str()) == 0)
    privateName_ = std::move(name);
}

RetiredFile::~RetiredFile() {
  if (!privateName_.empty())
    ::unlink(privateName_.c_str());
}

void RetiredFile::release() {
  if (privateName_.empty())
    return;
  const pid_t child = ::fork();
  if (child == 0) {
    // Nothing of the parent's may stay open here: not its output pipes, not
    // its files. Only system calls follow, then _exit (no buffers flushed).
    ::close_range(0, ~0u, 0);
    ::unlink(privateName_.c_str());
    removeLeftovers(path_);
    ::_exit(0);
  }
  if (child > 0)
    privateName_.clear();
  // No child: the destructor removes the name here and now.
}

void RetiredFile::removeLeftovers(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + kMark;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr)
    return;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    if (name.starts_with(prefix) && allDigits(name.substr(prefix.size())))
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}
