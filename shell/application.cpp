#include "shell/application.h"

#include <unistd.h>

#include <climits>

Application::Application() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) != nullptr) startDirectory_ = buffer;
}

Application::~Application() {
  if (!startDirectory_.empty()) {
    [[maybe_unused]] int ignored = ::chdir(startDirectory_.c_str());
  }
}
