/*
 * Traces a run of the program with strace to learn the calls that change the disk, then reruns it
 * with one chosen call made to fail or to kill the process. watchedChanges records each such call
 * with its ordinal among traced calls of the same name, and runWithFault passes that ordinal to
 * strace's inject option as the count. Both runs use the same trace options, including one worker,
 * so the ordinals line up. firstChange and writeBeyond pick the Change to hit from the learnt
 * list, and the pointers they return live only as long as that list.
 */
#include "tests/reliability/fault_injection.h"

#include <unistd.h>

#include <map>
#include <sstream>
#include <stdexcept>

#include "tests/support/temp_dir.h"

namespace {

const char* const kStrace = "/usr/bin/strace";

const std::vector<std::string> kWrites = {"write", "pwrite64", "writev", "pwritev", "pwritev2"};
const std::vector<std::string> kOtherChanges = {"ftruncate", "fsync",     "fdatasync", "rename",
                                                "renameat",  "renameat2", "link",      "linkat",
                                                "unlink",    "unlinkat"};
// An open counts as a change only when it creates or truncates; see isChange.
const std::vector<std::string> kOpens = {"open", "openat", "creat"};

bool among(const std::string& call, const std::vector<std::string>& calls) {
  for (const std::string& c : calls) {
    if (c == call)
      return true;
  }
  return false;
}

std::string traceSet() {
  std::string set;
  // Joins all three lists with commas for -e trace=, giving write,pwrite64,... with no leading
  // comma.
  for (const auto* calls : {&kWrites, &kOtherChanges, &kOpens}) {
    for (const std::string& call : *calls)
      set += (set.empty() ? "" : ",") + call;
  }
  return set;
}

// strace: quiet, every path and descriptor's path printed in full, no data.
// Only the program's first thread is traced, so indexing runs build one
// listing after the other on it (one worker).
std::vector<std::string> straceArgs(const std::string& log) {
  return {
      "-qq", "-y", "-s", "0", "-E", "ZARSEARCH_WORKERS=1", "-o", log, "-e", "trace=" + traceSet()};
}

ProgramRun runTraced(ProgramFolder& folder, std::vector<std::string> straceOptions,
                     const std::vector<std::string>& args) {
  straceOptions.push_back(folder.path("zarsearch"));
  straceOptions.insert(straceOptions.end(), args.begin(), args.end());
  return folder.runCommand(kStrace, straceOptions);
}

bool isChange(const std::string& call, const std::string& line) {
  if (among(call, kWrites) || among(call, kOtherChanges))
    return true;
  return among(call, kOpens) &&
         (line.find("O_CREAT") != std::string::npos || line.find("O_TRUNC") != std::string::npos);
}

}  // namespace

std::vector<Change> watchedChanges(ProgramFolder& folder, const std::vector<std::string>& args,
                                   const std::string& match) {
  const std::string log = folder.path("strace.log");
  ProgramRun run = runTraced(folder, straceArgs(log), args);
  // Throws rather than learn changes from a run that failed.
  if (run.status != 0)
    throw std::runtime_error("the traced run failed: " + run.err);
  std::istringstream lines(readFileBytes(log));
  ::unlink(log.c_str());
  std::map<std::string, int> ordinals;
  std::vector<Change> changes;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t paren = line.find('(');
    // Skips lines that hold no call, and the +++ exit and --- signal lines strace writes.
    if (paren == std::string::npos || line.starts_with("+++") || line.starts_with("---"))
      continue;
    Change change{line.substr(0, paren), 0, 0, line};
    // Counted before the filters below, so the ordinal is the call's place among all traced calls
    // of its name, the same count strace's when= uses.
    change.ordinal = ++ordinals[change.call];
    if (!isChange(change.call, line) || line.find(match) == std::string::npos)
      continue;
    if (among(change.call, kWrites)) {
      const std::size_t equals = line.rfind(" = ");
      // A write's byte count is its return value; a failed write's -1 is clamped to 0.
      if (equals != std::string::npos)
        change.bytes = std::max(0LL, std::atoll(line.c_str() + equals + 3));
    }
    changes.push_back(change);
  }
  return changes;
}

ProgramRun runWithFault(ProgramFolder& folder, const std::vector<std::string>& args,
                        const Fault& fault) {
  // A kill is injected as an error together with SIGKILL, so the call has no effect and the
  // process dies there; a trailing + applies the fault to that call and every later one.
  std::string inject = "inject=" + fault.at.call + ":error=" +
                       (fault.kind == Fault::Kind::Kill ? "EIO:signal=SIGKILL" : fault.error) +
                       ":when=" + std::to_string(fault.at.ordinal) + (fault.onward ? "+" : "");
  std::vector<std::string> options = straceArgs("/dev/null");
  options.push_back("-e");
  options.push_back(inject);
  return runTraced(folder, options, args);
}

const Change* firstChange(const std::vector<Change>& changes,
                          const std::vector<std::string>& calls) {
  for (const Change& change : changes) {
    if (among(change.call, calls))
      return &change;
  }
  return nullptr;
}

const Change* writeBeyond(const std::vector<Change>& changes, long long room) {
  long long written = 0;
  for (const Change& change : changes) {
    if (!among(change.call, kWrites))
      continue;
    written += change.bytes;
    // Returns the write that takes the running total past room. With writes of 4096 and 4096 and a
    // room of 4096, the second write is returned; a zero-byte write never crosses.
    if (written > room)
      return &change;
  }
  return nullptr;
}

bool faultInjectionUsable() {
#ifdef ZAR_SANITIZED
  return false;  // the sanitizers' leak check cannot run in a traced process
#else
  // Requires strace to exist and be executable at that fixed path.
  return ::access(kStrace, X_OK) == 0;
#endif
}
