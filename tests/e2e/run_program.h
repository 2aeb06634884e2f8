// run_program: runs the built zarsearch in a directory of its own, the way the
// host does: through a symbolic link placed in that directory, so the
// directory is the program's own.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Links `directory`/zarsearch to the built program (once) and runs it there
// with the arguments, standard input from /dev/null, from the working
// directory `cwd` ("" = `directory`).
ProgramRun runProgram(const std::string& directory, const std::vector<std::string>& args,
                      const std::string& cwd = "");

// The built program.
std::string programPath();
