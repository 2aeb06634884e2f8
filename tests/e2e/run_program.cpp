#include "tests/e2e/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/temp_dir.h"

std::string programPath() {
  return std::string(ZAR_BINARY_DIR) + "/zarsearch";
}

ProgramRun runProgram(const std::string& directory, const std::vector<std::string>& args,
                      const std::string& cwd) {
  std::string link = directory + "/zarsearch";
  if (!fileExists(link) && ::symlink(programPath().c_str(), link.c_str()) != 0) {
    throw std::runtime_error("cannot link the program into " + directory);
  }
  TempDir capture;
  std::string outPath = capture.path("out"), errPath = capture.path("err");
  pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (::chdir((cwd.empty() ? directory : cwd).c_str()) != 0)
      ::_exit(126);
    std::vector<char*> argv;
    argv.push_back(link.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(link.c_str(), argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  ProgramRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.out = readFileBytes(outPath);
  run.err = readFileBytes(errPath);
  return run;
}
