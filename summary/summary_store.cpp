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
#include "kstbase/fd_io.h"
#include "summary/summary_file.h"

namespace summary_store {

namespace {

constexpr std::chrono::milliseconds kPollInterval{5};
// A run appends its listings to the log as a part of their own, which costs
// only their size. The log is merged into SUMMARY.DAT when a run would make
// it longer than SUMMARY.DAT, and its parts into one when there are this many
// (a search reads the front of every part and of SUMMARY.DAT, and merging
// costs the size of the files merged).
constexpr std::size_t kMaxParts = 16;
constexpr std::string_view kIndexExtension = ".NDX";

// The summary lock, held while the object lives.
class SummaryLock {
 public:
  SummaryLock() {
    fd_ = openRetrying(resolveDosPath(kLockPath), O_RDWR | O_CREAT, 0666);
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
    const int fd = openRetrying(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0 || errno != EEXIST || ::unlink(path.c_str()) != 0)
      return fd;
  }
  return -1;
}

// Writes `old` (may be nullptr) and `additions` with `listings` merged in to
// the temporary file and renames it to finalPath.
bool replaceFile(const SummaryFile* old, const std::vector<const SummaryFile*>& additions,
                 std::vector<SummaryListing> listings, const std::string& finalPath) {
  const std::string temp = resolveDosPath(kTempPath);
  const int fd = createTemp(temp);
  if (fd < 0)
    return false;
  SummaryWrite result = writeSummary(fd, old, additions, listings);
  if (result == SummaryWrite::OldDamaged) {
    // A damaged file is dropped: its listings are opened until recorded again.
    result = ::ftruncate(fd, 0) == 0 ? writeSummary(fd, nullptr, {}, std::move(listings))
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
  // The log is written in place: only a plain file of its own, never through
  // a link (anything else is replaced by the merge below).
  int fd = openRetrying(additionsPath, O_RDWR | O_CREAT | O_NOFOLLOW, 0666);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  const SummaryLog log = fd >= 0 ? SummaryFile::readLog(fd) : SummaryLog{};
  const std::uint64_t additionsBytes = log.soundBytes + estimatedBytes(listings);
  const std::vector<const SummaryFile*> parts = log.files();
  if (fd >= 0 && base && additionsBytes <= base->fileSize()) {
    if (log.parts.size() >= kMaxParts) {
      // The log's parts and the new listings merged into a log of one part.
      const bool merged = replaceFile(nullptr, parts, std::move(listings), additionsPath);
      return ::close(fd) == 0 && merged;
    }
    // A part of its own at the end of the log, after what a killed run left.
    bool appended =
        log.fileBytes == log.soundBytes || ::ftruncate(fd, static_cast<off_t>(log.soundBytes)) == 0;
    appended = appended && writeSummary(fd, nullptr, {}, std::move(listings), log.soundBytes) ==
                               SummaryWrite::Written;
    if (!appended)
      (void)::ftruncate(fd, static_cast<off_t>(log.soundBytes));
    return ::close(fd) == 0 && appended;
  }
  // Time to merge the summary, the log's parts and the new listings (which
  // win) into a new SUMMARY.DAT; the log goes.
  const bool merged = replaceFile(base.get(), parts, std::move(listings), basePath);
  if (fd >= 0)
    ::close(fd);
  if (merged)
    ::unlink(additionsPath.c_str());
  return merged;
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
  if (!lock.held() || !replaceFile(nullptr, {}, std::move(listings), resolveDosPath(kSummaryPath)))
    return false;
  const std::string additionsPath = resolveDosPath(kAdditionsPath);
  return ::unlink(additionsPath.c_str()) == 0 || errno == ENOENT;
}

}  // namespace summary_store
