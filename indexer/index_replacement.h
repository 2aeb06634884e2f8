// index_replacement: putting finished indexes in place of the old ones.
//
// A listing's index folder "INDEXES\" + d holds, besides the finished index
// NAME.NDX and the NAME.$$$ being built (listing_indexer.h):
//
//   NAME.OLD   the index that NAME.NDX replaced, until it is removed
//
// Replacing a listing's index, after the ".$$$" has been written to the disk:
//
//   1. the old NAME.NDX gets the second name NAME.OLD (a hard link, no copy);
//   2. NAME.$$$ is renamed over NAME.NDX: one step, so a search opens the old
//      index or the complete new one, never none and never a half-written one;
//   3. NAME.OLD is removed later, on a thread of its own: freeing a file's
//      blocks costs milliseconds on some file systems, and the next listing
//      need not wait for it. Without step 1 the rename itself would free them.
//
// finish() waits for the removals. A crash or a power loss at any point
// leaves NAME.NDX old or new, never missing or partly written: the ".$$$" is
// on the disk before step 2 (the folder itself is not synced: a rename lost
// with the power leaves the old index, which is allowed, and a sync per
// folder cost 5-10 ms per area on a busy disk). A NAME.OLD left by a crash is
// removed when the listing is built the next time (removeLeftoverIndex). On
// a file system without hard links step 1 is left out.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class IndexReplacer {
 public:
  IndexReplacer();
  // finish(), errors ignored.
  ~IndexReplacer();
  IndexReplacer(const IndexReplacer&) = delete;
  IndexReplacer& operator=(const IndexReplacer&) = delete;

  // Steps 1 and 2 for the listing; step 3 is handed to the removal thread.
  // SystemError "<.$$$ path> cannot be moved to <.NDX path>." when the rename
  // fails (the old index then stays as it was).
  void replace(std::string_view listingName);

  // Waits until every old index handed over is removed.
  void finish();

 private:
  void removeOldIndexes();

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::string> pending_;  // old indexes to remove (resolved paths)
  bool closing_ = false;
  std::thread remover_;
};

// Removes the listing's NAME.OLD left behind by a crashed run, if any.
void removeLeftoverIndex(std::string_view listingName);
