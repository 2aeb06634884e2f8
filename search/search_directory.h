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
#include <map>
#include <string>
#include <string_view>

// Record number -> the word that matched it; ascending record numbers, the
// first word stored for a record stays.
using HitMap = std::map<std::int32_t, std::string>;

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
  static bool isPlainListingName(std::string_view name);

 private:
  std::string name_;
  std::string description_;
  HitMap hits_;
};
