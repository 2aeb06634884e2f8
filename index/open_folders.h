// open_folders: folders held open while many files in them are opened for
// reading.
//
// Opening "INDEXES/3/QL000073.NDX" looks up three names, one after the
// other; opening "QL000073.NDX" from the folder "INDEXES/3" held open looks
// up one. A search that opens thousands of indexes takes their folders once
// and opens each index from its folder. A folder is held as it was found
// when it was taken: it is meant for the length of one request.
#pragma once

#include <string>
#include <utility>
#include <vector>

class OpenFolders {
 public:
  // Takes each folder (a DOS path, looked up as written: "\" turned into
  // "/") that can be taken; the others are simply not held.
  explicit OpenFolders(const std::vector<std::string>& dosFolders);
  ~OpenFolders();
  OpenFolders(const OpenFolders&) = delete;
  OpenFolders& operator=(const OpenFolders&) = delete;

  // For a path as written ("INDEXES/3/QL000073.NDX"): the descriptor of the
  // held folder it lies in directly and the name in it ("QL000073.NDX");
  // AT_FDCWD and the whole path when that folder is not held. Either way a
  // pair for openat() and fstatat().
  std::pair<int, const char*> locate(const std::string& literalPath) const;

 private:
  std::vector<std::pair<std::string, int>> folders_;  // as written, descriptor
};
