// program_folder: the built program in a folder of its own, with a host tree,
// for tests that run it as the host does and look at the files it leaves.
//
// The folder holds a link to the program (so that it is the program's own
// folder), the control table CTL\_GSET.DBF naming the host folder "HOST\",
// INDEXES\0 to INDEXES\9, and HOST with AREAS and DIRFILES\0 to DIRFILES\9;
// for a first run only the link and HOST.
// Runs start from the folder, standard input from /dev/null, with extra
// environment variables if given.
#pragma once

#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/program_process.h"
#include "tests/support/temp_dir.h"

class ProgramFolder {
 public:
  // firstRun: without CTL and INDEXES (the program's first run makes them).
  explicit ProgramFolder(bool firstRun = false);

  const std::string& root() const { return dir_.path(); }
  std::string path(const std::string& relative) const { return dir_.path(relative); }
  std::string read(const std::string& relative) const;
  void write(const std::string& relative, const std::string& bytes) const;
  bool exists(const std::string& relative) const;

  // HOST/DIRFILES/<name[7]>/<name>.DBF; rows: ENTRYTYPE, DOSNAME, DESCRIPTIO.
  void listing(const std::string& name, const std::vector<std::vector<std::string>>& rows) const;
  // HOST/AREAS/<area>.DBF naming the listings (DIRFILE C(16)).
  void area(const std::string& area, const std::vector<std::string>& dirFiles) const;
  // INDEXES/<name[7]>/<name>.NDX and its ".$$$" twin, relative to root().
  static std::string ndx(const std::string& name);
  static std::string building(const std::string& name);

  // Starts the program with the arguments; wait() collects it.
  pid_t start(const std::vector<std::string>& args, const Environment& environment = {});
  ProgramRun wait(pid_t pid);
  ProgramRun run(const std::vector<std::string>& args, const Environment& environment = {});
  // Runs another command from the folder the same way (a tracer around the
  // program: fault_injection.h).
  ProgramRun runCommand(const std::string& program, const std::vector<std::string>& args);

 private:
  TempDir dir_;
  TempDir capture_;
  std::mutex capturesMutex_;
  std::map<pid_t, std::string> captures_;  // run -> its output files' stem
};

// A listing of `records` records, the same for the same seed: file entries
// with a name and a description of three to six words, continuation lines,
// withdrawn entries and headings, about 70 words per 10 records.
std::vector<std::vector<std::string>> generatedListing(int records, unsigned seed);
