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
// The current entry is kept as a DOS find record would hold it:
//   name       the entry's name as the file system spells it
//   size       bytes (held to 32 bits)
//   attribute  0x20 archive, plus 0x01 when the owner may not write it
//   time       bits 11-15 hours, 5-10 minutes, 0-4 seconds / 2    (local time)
//   date       bits 9-15 year - 1980, 5-8 month, 0-4 day          (1980-2107)
// Reading a field while there is no current entry raises FileBufferError.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <stdexcept>
#include <string>

class FileBufferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CalendarDate {
  int day = 0, month = 0, year = 0;
};

struct PointInTime {
  CalendarDate date;
  int hours = 0, minutes = 0, seconds = 0;
};

// The packed DOS forms.
CalendarDate unpackDosDate(std::uint16_t date);
PointInTime unpackDosTime(std::uint16_t date, std::uint16_t time);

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
  std::uint32_t size() const;
  std::uint8_t attribute() const;
  bool isDirectory() const;
  PointInTime time() const;
  CalendarDate date() const;
  std::uint16_t packedTime() const;
  std::uint16_t packedDate() const;
  bool valid() const { return valid_; }

 private:
  // Reads on to the next matching entry; fills the record.
  bool advance();
  void closeDirectory();
  void requireValid(const char* field) const;

  // Read-only and archive: ordinary files only (what the scan below returns).
  const std::uint32_t attributeMask_ = 0x21;
  bool valid_ = false;
  DIR* directory_ = nullptr;  // owned
  std::string directoryPath_;
  std::string namePattern_;
  struct {
    std::string name;
    std::uint32_t size = 0;
    std::uint8_t attribute = 0;
    std::uint16_t time = 0;
    std::uint16_t date = 0;
  } record_;
};
