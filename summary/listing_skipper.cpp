#include "summary/listing_skipper.h"

#include "index/index_file.h"
#include "kstbase/dos_path.h"
#include "summary/listing_words.h"
#include "summary/summary_file.h"
#include "summary/summary_store.h"

namespace {

// The summary as written, or found without regard to case.
std::unique_ptr<SummaryFile> openSummary(const std::string& path) {
  if (!path.empty())
    return SummaryFile::open(path);
  if (std::unique_ptr<SummaryFile> file =
          SummaryFile::open(literalDosPath(summary_store::kSummaryPath)))
    return file;
  const std::string resolved = resolveDosPath(summary_store::kSummaryPath);
  return resolved == literalDosPath(summary_store::kSummaryPath) ? nullptr
                                                                 : SummaryFile::open(resolved);
}

}  // namespace

ListingSkipper::ListingSkipper(const std::vector<std::vector<std::string_view>>& requiredWords) {
  load(requiredWords, "");
}

ListingSkipper::ListingSkipper(const std::vector<std::vector<std::string_view>>& requiredWords,
                               const std::string& summaryPath) {
  load(requiredWords, summaryPath);
}

ListingSkipper::~ListingSkipper() = default;

void ListingSkipper::load(const std::vector<std::vector<std::string_view>>& requiredWords,
                          const std::string& summaryPath) {
  summary_ = openSummary(summaryPath);
  if (!summary_)
    return;
  std::unordered_map<std::uint64_t, std::size_t> known;
  std::vector<std::uint32_t> slots;
  const std::size_t bitsetWords = (std::size_t{summary_->slotCount()} + 63) / 64;
  for (const std::vector<std::string_view>& group : requiredWords) {
    if (group.empty())
      continue;  // finds nothing in any index
    std::vector<std::size_t>& indexes = groups_.emplace_back();
    for (std::string_view word : group) {
      const std::uint64_t hash = summary_format::wordHash(word);
      auto [at, added] = known.try_emplace(hash, words_.size());
      if (added) {
        if (!summary_->slotsOf(hash, slots)) {
          summary_.reset();  // damaged: every listing is opened
          return;
        }
        std::vector<std::uint64_t>& bits = words_.emplace_back(bitsetWords, 0);
        for (std::uint32_t slot : slots)
          bits[slot / 64] |= std::uint64_t{1} << (slot % 64);
      }
      indexes.push_back(at->second);
    }
  }
}

bool ListingSkipper::groupMayMatch(std::size_t group, std::uint32_t slot) const {
  for (std::size_t word : groups_[group]) {
    if ((words_[word][slot / 64] >> (slot % 64) & 1) == 0)
      return false;
  }
  return true;
}

bool ListingSkipper::canSkip(std::string_view listingName) const {
  if (!summary_)
    return false;
  const std::optional<std::uint32_t> slot = summary_->liveSlot(listingName);
  if (!slot)
    return false;
  for (std::size_t group = 0; group < groups_.size(); ++group) {
    if (groupMayMatch(group, *slot))
      return false;
  }
  const std::optional<summary_format::FileIdentity> identity =
      fileIdentity(literalDosPath(indexPath(listingName)));
  return identity && *identity == summary_->slotIdentity(*slot);
}
