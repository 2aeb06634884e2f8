// listing_indexer: turns one directory listing of the host into its keyword
// index.
//
// For the listing N (the DIRFILE value cut before its first dot), d = N[7]:
//
//   S + "DIRFILES\" + d + "\" + N (+ ".DBF")   the listing table (listing_table.h)
//   "INDEXES\" + d + "\" + N + ".$$$"          the index while it is built
//   "INDEXES\" + d + "\" + N + ".NDX"          the finished index
//
// What a record contributes, by the first two characters of its ENTRYTYPE:
//
//   "-" and any      nothing; every directly following record whose second
//                    character is "2" (its continuation lines) is skipped too
//   other and "0"    nothing
//   other and "1"    DOSNAME, blanks trimmed, as one word; then the description
//   other and other  the words of the description (description_words.h)
//
// Each word is stored with the number of the record it was read from. The
// progress goes to the console (consoleLog() of the building thread), one line
// per record at which the walk stands: "Record: " + number, then the word
// notes of IndexFile::addOccurrence. Escape pressed between two records writes
// "Aborted..." and ends the run.
//
// The index is built under ".$$$". A completed run writes it to the disk
// (fsync) and renames it over the ".NDX", which replaces the old index in one
// step (index_replacement.h): a search finds the old index or the new one,
// never none and never a half-written one. An aborted run removes the ".$$$";
// a failed run (an error raised on the way) leaves it for the next run to
// discard. Either way the old ".NDX" stays as it was.
//
// indexListing() does all of it; the area indexer runs the two halves apart:
// build() on a worker thread, replace() (or discard()) later, in listing order.
//
// Two runs that meet on the same listing (a scheduled /A: and one started by
// hand) take turns: the ".$$$" is locked while the index is built in it
// (build_lock.h), and the second run waits for the first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class BuildLock;
class HostPaths;
class IndexReplacer;

class ListingIndexer {
 public:
  // Refuses (SystemError) a DIRFILE value whose listing name is not a plain
  // file name of at least 8 characters (index_path.h, isPlainListingName).
  // The listing table is found below the host's setup path.
  ListingIndexer(const HostPaths& host, std::string_view dirFile);
  virtual ~ListingIndexer();

  // Builds the index and puts it in place; Escape is read from the keyboard.
  // True when Escape aborted the run, false when it completed.
  bool indexListing();

  // What the walk is asked between two records.
  enum class Interruption { kNone, kEscape, kAbandon };
  enum class Outcome {
    kBuilt,      // the ".$$$" is complete; writeToDisk(), then replace() or discard() follow
    kAborted,    // Escape: "Aborted..." written, the ".$$$" removed
    kAbandoned,  // kAbandon: the ".$$$" removed, nothing written
  };
  // Takes the listing's build lock (a wait for another run gives up when
  // `cancelled` answers true) and builds the index under ".$$$". The lock is
  // kept after kBuilt and after an error raised once it was taken.
  Outcome build(const std::function<Interruption()>& interruption,
                const std::function<bool()>& cancelled = {});
  // After kBuilt: the ".$$$" is written to the disk (fsync); SystemError
  // "<.$$$ path> cannot be written to disk." when that fails.
  void writeToDisk();
  // After writeToDisk(): the new index replaces the old one; then the lock ends.
  void replace(IndexReplacer& replacer);
  // Removes the ".$$$" if the lock is held (the old index stays), and ends it.
  void discard();

  const std::string& listingName() const { return listingName_; }

 private:
  std::string listingName_;
  std::string tablePath_;
  std::unique_ptr<BuildLock> lock_;  // held from build() to replace(), discard() or the end
};
