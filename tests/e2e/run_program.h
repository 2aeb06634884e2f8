// run_program: runs the built zarsearch in a directory of its own, the way the
// host does: through a symbolic link placed in that directory, so the
// directory is the program's own.
#pragma once

#include "tests/support/program_process.h"

#include <string>
#include <vector>

// Links `directory`/zarsearch to the built program (once) and runs it there
// with the arguments, standard input from /dev/null, from the working
// directory `cwd` ("" = `directory`).
ProgramRun runProgram(const std::string& directory, const std::vector<std::string>& args,
                      const std::string& cwd = "");

// The built program.
std::string programPath();
