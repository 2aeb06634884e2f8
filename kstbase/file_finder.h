// file_finder: walks the regular files of one directory whose names match a
// DOS wildcard pattern, one at a time.
//
// The pattern is a DOS path (dos_path.h): a directory part and a file-name
// part with * (any run of characters) and ? (one character), compared without
// regard to ASCII case; "NAME.*" also matches NAME without an extension.
// Only regular files are returned (links to them included): no directories,
// no hidden files (names beginning with a dot), nothing else; in the order the
// directory holds them.
//
// The current entry's name is the name as the file system spells it; reading
// it while there is no current entry raises FileBufferError.
#pragma once

#include <dirent.h>

#include <stdexcept>
#include <string>

class FileBufferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when `name` matches the DOS wildcard `pattern` (see above).
bool matchesDosPattern(const std::string& pattern, const std::string& name);

class FileFinder {
 public:
  FileFinder();
  virtual ~FileFinder();
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

  // Starts a new search. False when an entry was found (it is now current),
  // true when nothing matches, also when the directory does not exist.
  bool findFirst(const std::string& pattern);
  // False when a further entry was found, true when there are no more.
  bool findNext();

  std::string name() const;
  bool valid() const { return valid_; }

 private:
  // Reads on to the next matching entry and takes its name.
  bool advance();
  void closeDirectory();

  bool valid_ = false;
  DIR* directory_ = nullptr;  // owned
  std::string directoryPath_;
  std::string namePattern_;
  std::string name_;
};
