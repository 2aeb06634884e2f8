// build_lock: one run at a time builds the index of a listing.
//
// The host indexes on a schedule and a sysop may start /A: by hand: two runs
// can meet on the same listing. Both would build in the same ".$$$" file and
// rename it into place, one of them a half-written file. The lock prevents
// that: the ".$$$" file is a FreshFile (fresh_file.h), created by this run
// and flock()ed until the finished index has been renamed to ".NDX" (or the
// ".$$$" removed after Escape). While another run holds it, the later run
// writes "Waiting for another run to finish <path>." once and waits, up to
// `patience` (or until `cancel` answers true: the indexer no longer needs the
// listing), then gives up with SystemError "<path> is being built by
// another run.". What an earlier failed or killed run left under the name,
// and any link standing there, is removed: the index is always built in a
// new regular file of this run, never written through a link.
//
// The lock ends with the object (the descriptor is closed) and with the
// process however it ends: a killed run leaves no lock behind. A search takes
// no lock: it reads only ".NDX" files, which are always complete.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "kstbase/fresh_file.h"

class BuildLock {
 public:
  static constexpr std::chrono::milliseconds kPatience = std::chrono::minutes(10);

  // Takes the lock on the ".$$$" file at `buildingPath` (a DOS path). A file
  // that cannot be created raises SystemError "<path> cannot be created.".
  explicit BuildLock(const std::string& buildingPath,
                     std::chrono::milliseconds patience = kPatience,
                     const std::function<bool()>& cancel = {});
  BuildLock(const BuildLock&) = delete;
  BuildLock& operator=(const BuildLock&) = delete;

 private:
  FreshFile file_;
};
