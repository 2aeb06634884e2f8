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
// listing without a slot, a region that does not check out, an .NDX that is
// missing, replaced, copied over or touched since.
//
// The summary is read once per request: its front, and one region for each
// distinct required word. Nothing is written.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class SummaryFile;

class ListingSkipper {
 public:
  // requiredWords: for each group of the request, its required words as the
  // query holds them.
  explicit ListingSkipper(const std::vector<std::vector<std::string_view>>& requiredWords);
  // As above, with the summary at this Linux path instead of the program's.
  ListingSkipper(const std::vector<std::vector<std::string_view>>& requiredWords,
                 const std::string& summaryPath);
  ~ListingSkipper();
  ListingSkipper(const ListingSkipper&) = delete;
  ListingSkipper& operator=(const ListingSkipper&) = delete;

  // True when the index of the listing (a plain listing name) cannot give a
  // hit for this request and need not be opened.
  bool canSkip(std::string_view listingName) const;

 private:
  void load(const std::vector<std::vector<std::string_view>>& requiredWords,
            const std::string& summaryPath);
  bool groupMayMatch(std::size_t group, std::uint32_t slot) const;

  std::unique_ptr<SummaryFile> summary_;
  // Per group, indexes into words_ of its required words; groups without any
  // are left out.
  std::vector<std::vector<std::size_t>> groups_;
  std::vector<std::vector<std::uint64_t>> words_;  // per distinct word: a bitset of slots
};
