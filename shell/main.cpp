// zarsearch: keyword file search for the host's file areas.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string_view>

#include "shell/application.h"
#include "shell/entry_point.h"

namespace {

// A scheduler or a host may start the program with standard input, output or
// error closed. The next file opened would then take that descriptor, and
// progress lines or an error message would be written into it (a host table,
// an index). Every closed standard descriptor is opened on /dev/null first.
void occupyStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1)
      continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened > 2)
      ::close(opened);  // cannot happen: the lowest free descriptor is fd
  }
}

}  // namespace

int main(int argc, char** argv) {
  occupyStandardDescriptors();
  // Progress goes to standard output; a host that closes it must not kill a run.
  std::signal(SIGPIPE, SIG_IGN);
  for (int i = 1; i < argc; ++i) {
    std::string_view argument(argv[i]);
    if (argument == "--help") {
      std::fputs(usageText(), stdout);
      return 0;
    }
    if (argument == "--version") {
      std::printf("%s\n", programTitle().c_str());
      return 0;
    }
  }
  return runProgram(argc, argv);
}
