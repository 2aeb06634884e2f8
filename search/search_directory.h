// search_directory: a directory line of a request, naming one host listing.
//
// A directory line reads "QL000123.DBF Communications and BBS": it is split
// at its first blank (a tab does not split); the text before it is the
// listing's name, cut at its first "." so that the extension goes, and the
// text after it is the description, echoed unchanged in the response.
//
// A name becomes part of a path (the listing's index file), so only a plain
// listing name is ever looked up: at least eight characters (the eighth picks
// the index subdirectory) and no "/", "\", ":" or control character. Any other
// name is skipped like a listing without an index.
#pragma once

#include <string_view>

#include "index/index_path.h"

struct SearchDirectory {
  // From one directory line (see above); views into the line.
  explicit SearchDirectory(std::string_view line);

  std::string_view name;
  std::string_view description;

  // True when the name can be a listing's name (see above).
  bool hasPlainName() const { return isPlainListingName(name); }
};
