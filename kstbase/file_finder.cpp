/*
 * Finds the regular files of one directory whose names match a DOS wildcard, one per call.
 * findFirst splits the pattern into directory and name parts, opens the directory and hands over
 * to findNext. findNext calls advance, which reads entries until one passes the dot, pattern and
 * regular-file tests and keeps its name in name_. When no entry remains the directory is closed at
 * once, so valid_ is true only while directory_ is open.
 */
#include "kstbase/file_finder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "kstbase/dos_path.h"
#include "kstbase/text.h"

namespace {

// Recursive matcher where p and n are positions in pattern and name. A '*' tries every remaining
// tail of the name, the empty one included, so "A*" matches "A"; '?' takes exactly one character.
// Example: "*.TXT" on "a.txt": the star tries rest 0 (fails at 'a'), then rest 1, where ".TXT"
// matches ".txt" without regard to case.
bool matchFrom(const std::string& pattern, std::size_t p, const std::string& name, std::size_t n) {
  while (p < pattern.size()) {
    if (pattern[p] == '*') {
      for (std::size_t rest = n; rest <= name.size(); ++rest) {
        if (matchFrom(pattern, p + 1, name, rest))
          return true;
      }
      return false;
    }
    if (n >= name.size())
      return false;
    if (pattern[p] != '?' && text::upper(pattern[p]) != text::upper(name[n]))
      return false;
    ++p;
    ++n;
  }
  // The name must run out exactly when the pattern does; any characters left over fail the match.
  return n == name.size();
}

}  // namespace

bool matchesDosPattern(const std::string& pattern, const std::string& name) {
  if (matchFrom(pattern, 0, name, 0))
    return true;
  // "NAME.*" also stands for NAME without an extension.
  return pattern.size() >= 2 && pattern.ends_with(".*") && name.find('.') == std::string::npos &&
         matchFrom(pattern.substr(0, pattern.size() - 2), 0, name, 0);
}

FileFinder::FileFinder() = default;

FileFinder::~FileFinder() {
  closeDirectory();
}

void FileFinder::closeDirectory() {
  if (directory_ != nullptr)
    ::closedir(directory_);
  directory_ = nullptr;
}

bool FileFinder::findFirst(const std::string& pattern) {
  closeDirectory();
  valid_ = false;
  std::string directory(dosDirectoryPart(pattern));
  namePattern_ = std::string(dosFileName(pattern));
  // An empty directory part means the current directory; otherwise the DOS directory is turned
  // into a host path.
  directoryPath_ = directory.empty() ? "." : resolveDosPath(directory);
  // opendir may return null; findNext then reports that nothing was found without calling readdir.
  directory_ = ::opendir(directoryPath_.c_str());
  return findNext();
}

bool FileFinder::findNext() {
  valid_ = directory_ != nullptr && advance();
  if (!valid_)
    closeDirectory();
  // The answer is inverted: true means there is no current entry, as the header's convention
  // requires.
  return !valid_;
}

bool FileFinder::advance() {
  while (dirent* entry = ::readdir(directory_)) {
    std::string name = entry->d_name;
    // A leading dot skips hidden names and also "." and "..".
    if (name.empty() || name[0] == '.' || !matchesDosPattern(namePattern_, name))
      continue;
    struct stat status {};
    // stat follows links, so a link to a regular file is kept, while a broken link or a directory
    // is skipped.
    if (::stat((directoryPath_ + "/" + name).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
      continue;
    }
    name_ = std::move(name);
    return true;
  }
  return false;
}

std::string FileFinder::name() const {
  if (!valid_)
    throw FileBufferError("Attempt to read name from invalid file buffer.");
  return name_;
}
