#include "summary/listing_skipper.h"

#include <fcntl.h>

#include <optional>
#include <unordered_map>

#include "index/index_path.h"
#include "index/open_folders.h"
#include "kstbase/dos_path.h"
#include "summary/listing_words.h"
#include "summary/summary_file.h"
#include "summary/summary_store.h"

namespace {

// The file as written when `open` finds it there (`found`), else the file
// found without regard to case: asked as written first, as an index is, and
// resolved only when that finds nothing.
template <class Opened>
Opened openAsWritten(const char* dosPath, Opened (*open)(const std::string&),
                     bool (*found)(const Opened&)) {
  const std::string literal = literalDosPath(dosPath);
  Opened opened = open(literal);
  if (found(opened))
    return opened;
  const std::string resolved = resolveDosPath(dosPath);
  return resolved == literal ? std::move(opened) : open(resolved);
}

}  // namespace

ListingSkipper::ListingSkipper(const std::vector<std::vector<std::string_view>>& requiredWords,
                               const OpenFolders* folders)
    : folders_(folders) {
  heldFolders_.fill(kNotAsked);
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
  // The log's parts, the latest first, then the summary.
  SummaryLog log =
      openAsWritten<SummaryLog>(summary_store::kAdditionsPath, &SummaryFile::openLog,
                                [](const SummaryLog& opened) { return opened.fileBytes > 0; });
  std::vector<std::unique_ptr<SummaryFile>> files;
  for (auto part = log.parts.rbegin(); part != log.parts.rend(); ++part)
    files.push_back(std::move(*part));
  files.push_back(openAsWritten<std::unique_ptr<SummaryFile>>(
      summary_store::kSummaryPath, &SummaryFile::open,
      [](const std::unique_ptr<SummaryFile>& opened) { return opened != nullptr; }));
  for (std::size_t i = 0; i < files.size(); ++i) {
    Source source{std::move(files[i]), {}};
    if (!source.file || !load(source, hashes))
      continue;
    const auto at = static_cast<std::uint32_t>(sources_.size());
    if (i + 1 == files.size()) {
      summary_ = at;
    } else {
      // The listings of the log's parts by name: a part holds the few
      // listings of one run, so one lookup here spares a search in each part.
      const SummaryFile& file = *source.file;
      for (std::uint32_t slot = 0; slot < file.slotCount(); ++slot) {
        if (!file.slotName(slot).empty())
          partSlots_[file.slotName(slot)].push_back({at, slot});
      }
    }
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

std::optional<summary_format::FileIdentity> ListingSkipper::indexIdentity(
    std::string_view listingName) const {
  if (folders_ != nullptr) {
    // The index folder of a listing follows from one character of its name:
    // it is looked up among the held ones once for each character.
    int& folder = heldFolders_[static_cast<unsigned char>(listingName[7])];
    if (folder == kNotAsked)
      folder = folders_->locate(literalDosPath(indexPath(listingName))).first;
    if (folder != AT_FDCWD)
      return fileIdentity(folder, indexFileName(listingName).c_str());
  }
  return fileIdentity(literalDosPath(indexPath(listingName)));
}

bool ListingSkipper::canSkip(std::string_view listingName) const {
  if (!isPlainListingName(listingName))
    return false;  // no index path can be made of it
  // The entries for the listing, the latest first; the index is looked at
  // only when one of them would let it be skipped.
  const std::vector<SourceSlot>* inParts = nullptr;
  if (auto found = partSlots_.find(listingName); found != partSlots_.end())
    inParts = &found->second;
  std::optional<SourceSlot> inSummary;
  if (summary_) {
    if (std::optional<std::uint32_t> slot = sources_[*summary_].file->liveSlot(listingName))
      inSummary = SourceSlot{*summary_, *slot};
  }
  // The first entry, latest first, for which `is` holds.
  auto first = [&](auto is) -> const SourceSlot* {
    if (inParts != nullptr) {
      for (const SourceSlot& entry : *inParts) {
        if (is(entry))
          return &entry;
      }
    }
    return inSummary && is(*inSummary) ? &*inSummary : nullptr;
  };
  auto skips = [&](const SourceSlot& entry) {
    return !mayMatch(sources_[entry.source], entry.slot);
  };
  if (first(skips) == nullptr)
    return false;
  const std::optional<summary_format::FileIdentity> identity = indexIdentity(listingName);
  if (!identity)
    return false;
  const SourceSlot* current = first([&](const SourceSlot& entry) {
    return sources_[entry.source].file->slotIdentity(entry.slot) == *identity;
  });
  return current != nullptr && skips(*current);
}
