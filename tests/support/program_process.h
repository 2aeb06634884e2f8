// program_process: runs a built program the way the host does, for the
// end-to-end and reliability tests: standard input from /dev/null, standard
// output and error captured in files, in a working directory of its own.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // exit status; 128 + signal when a signal ended the run
  std::string out;  // standard output
  std::string err;  // standard error
};

// Variables set (or replaced) for the run, on top of this process's environment.
using Environment = std::map<std::string, std::string>;

// Starts `program` (argv[0] is the program path itself) in `cwd`, its output
// going to stem + ".out" and stem + ".err". Everything the child needs is made
// before fork(), so tests may start runs from several threads at once.
pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::string& stem,
                   const Environment& environment = {});

// Waits for a started run and collects (and removes) its output files.
ProgramRun waitProgram(pid_t pid, const std::string& stem);
