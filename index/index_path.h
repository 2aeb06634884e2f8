// index_path: where the index of a listing lives in the program folder, and
// which listing names may become such a path.
//
//   "INDEXES\" + name[7] + "\" + name + ".NDX"   the finished index
//   "INDEXES\" + name[7] + "\" + name + ".$$$"   the index while it is built
//
// The indexer and the search both form these paths from names they read (an
// area table's DIRFILE, a request's directory line), so both check the name
// with isPlainListingName first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The folders that hold the indexes, in the order they are made: "INDEXES",
// then "INDEXES\0" to "INDEXES\9". A listing whose eighth character is no
// digit has no folder.
const std::vector<std::string>& indexFolders();

// The ".NDX" path of a listing (the caller guarantees name.size() >= 8), and
// the ".$$$" twin under which an index is built; the ".NDX" file's name in
// its folder.
std::string indexPath(std::string_view listingName);
std::string buildingIndexPath(std::string_view listingName);
std::string indexFileName(std::string_view listingName);

// A listing name that may become a path: at least 8 characters (the 8th picks
// the index folder) and no "/", "\", ":" or control characters.
bool isPlainListingName(std::string_view name);
