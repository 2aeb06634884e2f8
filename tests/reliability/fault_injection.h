// fault_injection: the built program run under strace, which shows the
// changes a run makes to files and makes one of them fail or kills the run
// there, the way a full disk, a failing disk or a crash would. strace works
// on the executable that ships, however it is linked.
//
// A run is traced once (watchedChanges) to learn the changes it makes to the
// files whose path contains a given text: an open that creates or truncates,
// a write, a truncation, a sync, a rename, a link or a removal. Each change
// carries its system call and that call's ordinal among all calls of the same
// name in the run (what strace's "when=" counts), so a second, identical run
// can be hit at exactly that change:
//
//   fail   the call is not made and returns the error (ENOSPC, EIO, ...);
//          with onward, every later call of that name fails as well
//   kill   the call is not made and the run is killed (SIGKILL)
//
// Only the program's own process is traced: a helper process it leaves behind
// (a clean-up that nobody waits for) runs untouched.
#pragma once

#include <string>
#include <vector>

#include "tests/reliability/program_folder.h"

struct Change {
  std::string call;     // "pwrite64", "rename", ...
  int ordinal = 0;      // 1 for the run's first call of this name
  long long bytes = 0;  // bytes written (writes only)
  std::string line;     // as strace printed it
};

struct Fault {
  Change at;
  enum class Kind { Fail, Kill } kind = Kind::Fail;
  std::string error = "ENOSPC";
  bool onward = false;
};

// Runs the program once under strace and returns, in order, its changes to
// files whose path contains `match`. The run must succeed (status 0).
std::vector<Change> watchedChanges(ProgramFolder& folder, const std::vector<std::string>& args,
                                   const std::string& match);

// Runs the program under strace with the fault.
ProgramRun runWithFault(ProgramFolder& folder, const std::vector<std::string>& args,
                        const Fault& fault);

// The first change of one of these calls (nullptr when there is none).
const Change* firstChange(const std::vector<Change>& changes,
                          const std::vector<std::string>& calls);

// The write that would be the first to go beyond `room` bytes written to the
// watched files in all.
const Change* writeBeyond(const std::vector<Change>& changes, long long room);

// False where strace is missing or cannot trace (tests that need it skip).
bool faultInjectionUsable();
