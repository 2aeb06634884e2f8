#include "summary/summary_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

#include "index/index_file.h"
#include "kstbase/dos_path.h"
#include "summary/summary_file.h"

namespace summary_store {

namespace {

constexpr std::chrono::milliseconds kPollInterval{5};
constexpr std::string_view kIndexExtension = ".NDX";

// The summary lock, held while the object lives.
class SummaryLock {
 public:
  SummaryLock() {
    do {
      fd_ = ::open(resolveDosPath(kLockPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
      return;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) ||
          std::chrono::steady_clock::now() >= deadline) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      std::this_thread::sleep_for(kPollInterval);
    }
  }
  ~SummaryLock() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  SummaryLock(const SummaryLock&) = delete;
  SummaryLock& operator=(const SummaryLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Creates the temporary file; one left by a killed run is removed first (the
// caller holds the lock, so no live run writes it).
int createTemp(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd;
    do {
      fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST || ::unlink(path.c_str()) != 0)
      return fd;
  }
  return -1;
}

// Writes the merged summary under the lock and renames it into place.
bool replace(bool keepOld, std::vector<SummaryListing> listings) {
  SummaryLock lock;
  if (!lock.held())
    return false;
  const std::string temp = resolveDosPath(kTempPath);
  const std::string final = resolveDosPath(kSummaryPath);
  std::unique_ptr<SummaryFile> old = keepOld ? SummaryFile::open(final) : nullptr;
  const int fd = createTemp(temp);
  if (fd < 0)
    return false;
  SummaryWrite result = writeSummary(fd, old.get(), listings);
  if (result == SummaryWrite::OldDamaged) {
    // A damaged summary is dropped: its listings are opened until recorded again.
    result = ::ftruncate(fd, 0) == 0 ? writeSummary(fd, nullptr, std::move(listings))
                                     : SummaryWrite::WriteFailed;
  }
  const bool closed = ::close(fd) == 0;
  if (result != SummaryWrite::Written || !closed || std::rename(temp.c_str(), final.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::optional<SummaryListing> recordListing(std::string_view listingName) {
  std::optional<ListingWords> words = readListingWords(resolveDosPath(indexPath(listingName)));
  if (!words)
    return std::nullopt;
  return SummaryListing{std::string(listingName), std::move(*words)};
}

bool commit(std::vector<SummaryListing> listings) {
  if (listings.empty())
    return true;
  return replace(true, std::move(listings));
}

std::vector<std::string> indexedListings() {
  std::vector<std::string> names;
  for (char digit = '0'; digit <= '9'; ++digit) {
    const std::string folder = resolveDosPath(std::string("INDEXES\\") + digit);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
      continue;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view file(entry->d_name);
      if (!file.ends_with(kIndexExtension))
        continue;
      const std::string_view name = file.substr(0, file.size() - kIndexExtension.size());
      if (name.size() >= 8 && name[7] == digit && name.find('.') == std::string_view::npos)
        names.emplace_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool rebuild() {
  std::vector<SummaryListing> listings;
  for (const std::string& name : indexedListings()) {
    if (std::optional<SummaryListing> listing = recordListing(name))
      listings.push_back(std::move(*listing));
  }
  return replace(false, std::move(listings));
}

}  // namespace summary_store
