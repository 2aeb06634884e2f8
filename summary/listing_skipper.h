// listing_skipper: the search's question to the summary: can this listing's
// index be left closed for this request?
//
// A group of a request can find a record only in an index that holds every
// one of its required words (excluded words only take hits away; a group
// without a required word finds nothing anywhere). So a listing can be
// skipped when, for every group, the summary shows some required word missing
// from the listing's index, and the .NDX under the listing's name is the very
// file the summary describes (same device, inode, size and status-change
// time, from one stat of the path as written). The skipped index would have
// opened without error and given no hit, so the response is the same.
//
// Every doubt answers "open it": no summary, a damaged or foreign one, a
// listing without an entry, a region that does not check out, an .NDX that is
// missing, replaced, copied over or touched since.
//
// The parts of the log and the summary are asked (summary_store.h), the
// latest first; an entry counts only while its identity matches. Each is read
// once per request: its front, and one region for each distinct required
// word. Nothing is written.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "summary/summary_format.h"

class OpenFolders;
class SummaryFile;

class ListingSkipper {
 public:
  // requiredWords: for each group of the request, its required words as the
  // query holds them. The summary is that of the current folder. An index is
  // looked at from its folder when `folders` (which must outlive the skipper)
  // hold it.
  explicit ListingSkipper(const std::vector<std::vector<std::string_view>>& requiredWords,
                          const OpenFolders* folders = nullptr);
  ~ListingSkipper();
  ListingSkipper(const ListingSkipper&) = delete;
  ListingSkipper& operator=(const ListingSkipper&) = delete;

  // True when the index of the listing (a plain listing name) cannot give a
  // hit for this request and need not be opened. Asked from one thread.
  bool canSkip(std::string_view listingName) const;

 private:
  struct Source {
    std::unique_ptr<SummaryFile> file;
    std::vector<std::vector<std::uint64_t>> words;  // per distinct word: a bitset of slots
  };
  struct SourceSlot {
    std::uint32_t source, slot;
  };
  bool load(Source& source, const std::vector<std::uint64_t>& hashes);
  std::optional<summary_format::FileIdentity> indexIdentity(std::string_view listingName) const;
  bool mayMatch(const Source& source, std::uint32_t slot) const;

  std::vector<Source> sources_;           // the log's parts, latest first, then the summary
  std::optional<std::uint32_t> summary_;  // the summary's place in sources_
  // By listing name (the parts' own bytes, which live as long as sources_).
  std::unordered_map<std::string_view, std::vector<SourceSlot>> partSlots_;
  // Per group with required words, the indexes of its distinct words.
  std::vector<std::vector<std::size_t>> groups_;
  const OpenFolders* folders_;
  // By the eighth character of a listing name: the descriptor of its index
  // folder in folders_, AT_FDCWD when not held there.
  static constexpr int kNotAsked = -2;
  mutable std::array<int, 256> heldFolders_;
};
