// build_lock: one run at a time builds the index of a listing.
//
// The host indexes on a schedule and a sysop may start /A: by hand: two runs
// can meet on the same listing. Both would build in the same ".$$$" file and
// rename it into place, one of them a half-written file. The lock prevents
// that: it is an exclusive flock() on the ".$$$" file itself, the file the
// index is then built in, held until the finished index has been renamed to
// ".NDX" (or the ".$$$" removed after Escape). Taking it:
//
//   1. open the ".$$$" path for update, creating it when missing, never
//      truncating it (the run that holds the lock may be writing it);
//   2. flock(); while another run holds it, write "Waiting for another run
//      to finish <path>." once and wait, up to `patience` (or until `cancel`
//      is set: the indexer no longer needs the listing), then give up with
//      SystemError "<path> is being built by another run.";
//   3. make sure the path still names the file now locked: the run waited
//      for has renamed it to ".NDX" or removed it in the meantime; then start
//      again at 1 with the path's new file;
//   4. empty the file: what an earlier failed or killed run left is dropped.
//
// The lock ends with the object (the descriptor is closed) and with the
// process however it ends: a killed run leaves no lock behind. A search takes
// no lock: it reads only ".NDX" files, which are always complete.
#pragma once

#include <chrono>
#include <functional>
#include <string>

class BuildLock {
 public:
  static constexpr std::chrono::milliseconds kPatience = std::chrono::minutes(10);

  // Takes the lock on the ".$$$" file at `buildingPath` (a DOS path). A file
  // that cannot be created raises SystemError "<path> cannot be created.".
  explicit BuildLock(const std::string& buildingPath,
                     std::chrono::milliseconds patience = kPatience,
                     const std::function<bool()>& cancel = {});
  ~BuildLock();
  BuildLock(const BuildLock&) = delete;
  BuildLock& operator=(const BuildLock&) = delete;

 private:
  int fd_ = -1;
};
