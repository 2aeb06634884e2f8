#include "summary/listing_skipper.h"

#include <optional>
#include <unordered_map>

#include "index/index_path.h"
#include "kstbase/dos_path.h"
#include "summary/listing_words.h"
#include "summary/summary_file.h"
#include "summary/summary_store.h"

namespace {

// The file as written, or found without regard to case.
std::unique_ptr<SummaryFile> openSummary(const char* dosPath) {
  const std::string literal = literalDosPath(dosPath);
  if (std::unique_ptr<SummaryFile> file = SummaryFile::open(literal))
    return file;
  const std::string resolved = resolveDosPath(dosPath);
  return resolved == literal ? nullptr : SummaryFile::open(resolved);
}

}  // namespace

ListingSkipper::ListingSkipper(const std::vector<std::vector<std::string_view>>& requiredWords) {
  std::unordered_map<std::uint64_t, std::size_t> known;
  std::vector<std::uint64_t> hashes;
  for (const std::vector<std::string_view>& group : requiredWords) {
    if (group.empty())
      continue;  // finds nothing in any index
    std::vector<std::size_t>& indexes = groups_.emplace_back();
    for (std::string_view word : group) {
      const std::uint64_t hash = summary_format::wordHash(word);
      auto [at, added] = known.try_emplace(hash, hashes.size());
      if (added)
        hashes.push_back(hash);
      indexes.push_back(at->second);
    }
  }
  for (const char* path : {summary_store::kAdditionsPath, summary_store::kSummaryPath}) {
    Source source{openSummary(path), {}};
    if (source.file && load(source, hashes))
      sources_.push_back(std::move(source));
  }
}

ListingSkipper::~ListingSkipper() = default;

// False when a region is damaged: the file is then not asked at all.
bool ListingSkipper::load(Source& source, const std::vector<std::uint64_t>& hashes) {
  std::vector<std::uint32_t> slots;
  const std::size_t bitsetWords = (std::size_t{source.file->slotCount()} + 63) / 64;
  for (std::uint64_t hash : hashes) {
    if (!source.file->slotsOf(hash, slots))
      return false;
    std::vector<std::uint64_t>& bits = source.words.emplace_back(bitsetWords, 0);
    for (std::uint32_t slot : slots)
      bits[slot / 64] |= std::uint64_t{1} << (slot % 64);
  }
  return true;
}

bool ListingSkipper::mayMatch(const Source& source, std::uint32_t slot) const {
  for (const std::vector<std::size_t>& group : groups_) {
    bool holdsAll = true;
    for (std::size_t word : group) {
      if ((source.words[word][slot / 64] >> (slot % 64) & 1) == 0) {
        holdsAll = false;
        break;
      }
    }
    if (holdsAll)
      return true;
  }
  return false;
}

bool ListingSkipper::canSkip(std::string_view listingName) const {
  if (!isPlainListingName(listingName))
    return false;  // no index path can be made of it
  // The entries for the listing; the index is looked at only when one of them
  // would let it be skipped.
  std::optional<std::uint32_t> slots[2];
  bool anySkips = false;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    slots[i] = sources_[i].file->liveSlot(listingName);
    anySkips = anySkips || (slots[i] && !mayMatch(sources_[i], *slots[i]));
  }
  if (!anySkips)
    return false;
  const std::optional<summary_format::FileIdentity> identity =
      fileIdentity(literalDosPath(indexPath(listingName)));
  if (!identity)
    return false;
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    if (slots[i] && sources_[i].file->slotIdentity(*slots[i]) == *identity)
      return !mayMatch(sources_[i], *slots[i]);
  }
  return false;
}
