#include "shell/application.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string_view>

Application::Application(EngineContext& context) : controlTable_("CTL\\_GSET.DBF", context) {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) != nullptr)
    startDirectory_ = buffer;
}

Application::~Application() {
  if (!startDirectory_.empty()) {
    [[maybe_unused]] int ignored = ::chdir(startDirectory_.c_str());
  }
}

std::string Application::title() const {
  return programTitle(revision());
}

std::string programTitle(float revision) {
  char number[32];
  std::snprintf(number, sizeof number, "%.3f", static_cast<double>(revision));
  return std::string("ZAR Search v") + number;
}

void enterProgramDirectory(const char* programPath) {
  if (programPath == nullptr)
    return;
  std::string_view path(programPath);
  auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos)
    return;
  std::string directory(slash == 0 ? std::string_view("/") : path.substr(0, slash));
  [[maybe_unused]] int ignored = ::chdir(directory.c_str());
}
