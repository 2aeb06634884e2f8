/*
 * Runs a program as a child process for tests. startProgram builds the environment and arguments,
 * forks, then sends stdin from /dev/null and stdout and stderr into stem.out and stem.err before
 * exec. waitProgram reaps that child, turns its status into a code and returns both captured
 * outputs, deleting the files. Both calls must be given the same stem.
 */
#include "tests/support/program_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/temp_dir.h"

extern char** environ;

pid_t startProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::string& cwd, const std::string& stem,
                   const Environment& environment) {
  std::vector<std::string> strings;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    // An inherited variable is dropped when the map sets the same name. An entry without '='
    // compares its whole text as the name.
    if (environment.count(entry.substr(0, entry.find('='))) == 0)
      strings.push_back(entry);
  }
  for (const auto& [name, value] : environment)
    strings.push_back(name + "=" + value);
  // The first environmentSize strings become envp and the rest become argv, starting with the
  // program path.
  const std::size_t environmentSize = strings.size();
  strings.push_back(program);
  strings.insert(strings.end(), args.begin(), args.end());
  std::vector<char*> envp, argv;
  // The pointers point into strings, which is not changed again, so they stay valid through
  // execve.
  for (std::size_t i = 0; i < strings.size(); ++i)
    (i < environmentSize ? envp : argv).push_back(strings[i].data());
  envp.push_back(nullptr);
  argv.push_back(nullptr);
  const std::string outPath = stem + ".out", errPath = stem + ".err";
  pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A child whose setup fails exits with 126. If execve returns, the child exits with 127, so
    // the caller can tell the two apart.
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(cwd.c_str()) != 0) {
      ::_exit(126);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

ProgramRun waitProgram(pid_t pid, const std::string& stem) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid)
    throw std::runtime_error("waitpid failed");
  ProgramRun run;
  // A child killed by a signal reports 128 plus the signal number, for example 137 for signal 9.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = readFileBytes(stem + ".out");
  run.err = readFileBytes(stem + ".err");
  ::unlink((stem + ".out").c_str());
  ::unlink((stem + ".err").c_str());
  return run;
}
