#include "kstbase/file_finder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "kstbase/dos_path.h"
#include "kstbase/text.h"

CalendarDate unpackDosDate(std::uint16_t date) {
  return CalendarDate{date & 0x1F, (date >> 5) & 0x0F, (date >> 9) + 1980};
}

PointInTime unpackDosTime(std::uint16_t date, std::uint16_t time) {
  return PointInTime{unpackDosDate(date), time >> 11, (time >> 5) & 0x3F, (time & 0x1F) * 2};
}

namespace {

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
  return n == name.size();
}

// The DOS packed date and time of a modification time, local time. Times the
// packed form cannot hold become its first or last year.
void packTime(std::time_t when, std::uint16_t& date, std::uint16_t& time) {
  std::tm local{};
  localtime_r(&when, &local);
  const int year = local.tm_year + 1900;
  if (year < 1980) {
    date = 1 << 5 | 1;  // 1 January 1980
    time = 0;
    return;
  }
  date = static_cast<std::uint16_t>((std::min(year, 2107) - 1980) << 9 | (local.tm_mon + 1) << 5 |
                                    local.tm_mday);
  time = static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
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
  directoryPath_ = directory.empty() ? "." : resolveDosPath(directory);
  directory_ = ::opendir(directoryPath_.c_str());
  return findNext();
}

bool FileFinder::findNext() {
  valid_ = directory_ != nullptr && advance();
  if (!valid_)
    closeDirectory();
  return !valid_;
}

bool FileFinder::advance() {
  while (dirent* entry = ::readdir(directory_)) {
    std::string name = entry->d_name;
    if (name.empty() || name[0] == '.' || !matchesDosPattern(namePattern_, name))
      continue;
    struct stat status {};
    if (::stat((directoryPath_ + "/" + name).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
      continue;
    }
    record_.name = name;
    record_.size = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), UINT32_MAX));
    record_.attribute = static_cast<std::uint8_t>(0x20 | ((status.st_mode & S_IWUSR) ? 0 : 0x01));
    packTime(status.st_mtime, record_.date, record_.time);
    return true;
  }
  return false;
}

void FileFinder::requireValid(const char* field) const {
  if (!valid_) {
    throw FileBufferError(std::string("Attempt to read ") + field + " from invalid file buffer.");
  }
}

std::string FileFinder::name() const {
  requireValid("name");
  return record_.name;
}

std::uint32_t FileFinder::size() const {
  requireValid("size");
  return record_.size;
}

std::uint8_t FileFinder::attribute() const {
  requireValid("attribute");
  return record_.attribute;
}

bool FileFinder::isDirectory() const {
  requireValid("attribute");
  return (record_.attribute & 0x10) != 0;
}

std::uint16_t FileFinder::packedTime() const {
  requireValid("time");
  return record_.time;
}

std::uint16_t FileFinder::packedDate() const {
  requireValid("date");
  return record_.date;
}

PointInTime FileFinder::time() const {
  requireValid("time");
  return unpackDosTime(record_.date, record_.time);
}

CalendarDate FileFinder::date() const {
  requireValid("date");
  return unpackDosDate(record_.date);
}
