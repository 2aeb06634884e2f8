// zarsearch: keyword file search for the host's file areas.
#include <csignal>
#include <cstdio>
#include <string_view>

#include "shell/application.h"
#include "shell/entry_point.h"

int main(int argc, char** argv) {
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
