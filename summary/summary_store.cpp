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

#include "index/index_path.h"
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

// Writes `old` and `additions` (either may be nullptr) with `listings` merged
// in to the temporary file and renames it to finalPath.
bool replaceFile(const SummaryFile* old, const SummaryFile* additions,
                 std::vector<SummaryListing> listings, const std::string& finalPath) {
  const std::string temp = resolveDosPath(kTempPath);
  const int fd = createTemp(temp);
  if (fd < 0)
    return false;
  SummaryWrite result = writeSummary(fd, old, additions, listings);
  if (result == SummaryWrite::OldDamaged) {
    // A damaged file is dropped: its listings are opened until recorded again.
    result = ::ftruncate(fd, 0) == 0 ? writeSummary(fd, nullptr, std::move(listings))
                                     : SummaryWrite::WriteFailed;
  }
  const bool closed = ::close(fd) == 0;
  if (result != SummaryWrite::Written || !closed ||
      std::rename(temp.c_str(), finalPath.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

std::uint64_t estimatedBytes(const std::vector<SummaryListing>& listings) {
  std::uint64_t bytes = 0;
  for (const SummaryListing& listing : listings)
    bytes += summary_format::kSlotSize + 2 * listing.words.hashes.size();
  return bytes;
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
  SummaryLock lock;
  if (!lock.held())
    return false;
  const std::string basePath = resolveDosPath(kSummaryPath);
  const std::string additionsPath = resolveDosPath(kAdditionsPath);
  std::unique_ptr<SummaryFile> base = SummaryFile::open(basePath);
  std::unique_ptr<SummaryFile> additions = SummaryFile::open(additionsPath);
  const std::uint64_t additionsBytes =
      (additions ? additions->fileSize() : 0) + estimatedBytes(listings);
  if (base && additionsBytes <= base->fileSize() / 4)
    return replaceFile(additions.get(), nullptr, std::move(listings), additionsPath);
  // Time to merge both files and the new listings (which win) into SUMMARY.DAT.
  if (!replaceFile(base.get(), additions.get(), std::move(listings), basePath))
    return false;
  ::unlink(additionsPath.c_str());
  return true;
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
  SummaryLock lock;
  if (!lock.held() ||
      !replaceFile(nullptr, nullptr, std::move(listings), resolveDosPath(kSummaryPath)))
    return false;
  const std::string additionsPath = resolveDosPath(kAdditionsPath);
  return ::unlink(additionsPath.c_str()) == 0 || errno == ENOENT;
}

}  // namespace summary_store
