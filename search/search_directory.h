// search_directory: one host directory listing named by a request, and the
// hits the evaluation finds in its index.
//
// A directory line of a request reads "QL000123.DBF Communications and BBS":
// it is split at its first blank (a tab does not split); the text before it is
// the listing's name, cut at its first "." so that the extension goes, and the
// text after it is the description, echoed unchanged in the response.
//
// A name becomes part of a path (the listing's index file), so only a plain
// listing name is ever looked up: at least eight characters (the eighth picks
// the index subdirectory) and no "/", "\", ":" or control character. Any other
// name is skipped like a listing without an index.
#pragma once

#include <cstdint>
#include <forward_list>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "index/index_path.h"

// The hits of one listing: record number -> the word that matched it, read in
// ascending record order. Adding a record that is already there changes
// nothing: the first word stays. Hits are appended as they are found and put
// in order once, when first read: a sort of a flat list of small entries is far
// cheaper than a tree node per hit when a word matches 100,000 records. Each
// distinct word is kept once; a hit refers to it.
class HitMap {
 public:
  using Hit = std::pair<std::int32_t, std::string_view>;

  HitMap() = default;
  HitMap(std::initializer_list<std::pair<std::int32_t, std::string>> hits) {
    for (const auto& [record, word] : hits)
      add(record, word);
  }
  // Moves keep the words where they are; a copy would not.
  HitMap(HitMap&&) = default;
  HitMap& operator=(HitMap&&) = default;
  HitMap(const HitMap&) = delete;
  HitMap& operator=(const HitMap&) = delete;

  void add(std::int32_t record, const std::string& word) {
    if (words_.empty() || words_.front() != word)
      words_.push_front(word);
    hits_.emplace_back(record, words_.front());
    ordered_ = false;
  }
  // Room for count more hits, so that adding them does not regrow the list.
  void reserve(std::size_t count) { hits_.reserve(hits_.size() + count); }
  bool empty() const { return hits_.empty(); }
  void clear() {
    hits_.clear();
    words_.clear();
  }

  // In ascending record order, one hit per record.
  std::vector<Hit>::const_iterator begin() const { return ordered().begin(); }
  std::vector<Hit>::const_iterator end() const { return ordered().end(); }

  bool operator==(const HitMap& other) const { return ordered() == other.ordered(); }

 private:
  const std::vector<Hit>& ordered() const;

  // The newest first. A list never moves its elements, and an empty one (most
  // listings of a request have no hits) allocates nothing.
  std::forward_list<std::string> words_;
  mutable std::vector<Hit> hits_;
  mutable bool ordered_ = true;
};

class SearchDirectory {
 public:
  // From one directory line (see above).
  explicit SearchDirectory(std::string_view line);

  const std::string& name() const { return name_; }
  const std::string& description() const { return description_; }
  HitMap& hits() { return hits_; }
  const HitMap& hits() const { return hits_; }

  // True when the name can be a listing's name (see above).
  bool hasPlainName() const { return isPlainListingName(name_); }

 private:
  std::string name_;
  std::string description_;
  HitMap hits_;
};
