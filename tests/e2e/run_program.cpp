/*
 * Runs the built program through a symbolic link in the test directory and waits for it, with its
 * output captured under a stem in a temporary directory.
 */
#include "tests/e2e/run_program.h"

#include <unistd.h>

#include <stdexcept>

#include "tests/support/temp_dir.h"

std::string programPath() {
  return std::string(ZAR_BINARY_DIR) + "/zarsearch";
}

ProgramRun runProgram(const std::string& directory, const std::vector<std::string>& args,
                      const std::string& cwd) {
  std::string link = directory + "/zarsearch";
  // An existing link is kept, so later runs in the same directory reuse it.
  if (!fileExists(link) && ::symlink(programPath().c_str(), link.c_str()) != 0) {
    throw std::runtime_error("cannot link the program into " + directory);
  }
  TempDir capture;
  const std::string stem = capture.path("run");
  return waitProgram(startProgram(link, args, cwd.empty() ? directory : cwd, stem), stem);
}
