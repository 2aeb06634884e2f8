#include "shell/application.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string_view>

#include "kstbase/system_error.h"
#include "shell/layout/program_folder.h"

Application::Application(EngineContext& context) : controlTable_(control_table::kPath, context) {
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

namespace {

// The folders the program is installed into (a ':'-separated list), set by the
// build: a command folder is shared by every program of the system, so it is
// never the program's own.
#ifndef ZAR_COMMAND_FOLDERS
#define ZAR_COMMAND_FOLDERS ""
#endif

// Whether `directory` is one of `folders` (compared as files, so that a link
// such as /bin to /usr/bin names the same folder).
bool isOneOfFolders(const std::string& directory, std::string_view folders) {
  struct stat wanted;
  if (::stat(directory.c_str(), &wanted) != 0)
    return false;
  while (!folders.empty()) {
    std::size_t end = folders.find(':');
    std::string folder(folders.substr(0, end));
    folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
    struct stat st;
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && st.st_dev == wanted.st_dev &&
        st.st_ino == wanted.st_ino)
      return true;
  }
  return false;
}

}  // namespace

const char* defaultCommandFolders() {
  return ZAR_COMMAND_FOLDERS;
}

void enterProgramDirectory(const char* programPath, std::string_view commandFolders) {
  if (programPath == nullptr)
    return;
  std::string_view path(programPath);
  auto slash = path.find_last_of('/');
  std::string directory;
  if (slash != std::string_view::npos)
    directory = slash == 0 ? std::string_view("/") : path.substr(0, slash);
  if (directory.empty() || isOneOfFolders(directory, commandFolders))
    throw SystemError(
        "The program needs a folder of its own and does not work in the command folder: "
        "place a link to it in a folder (ln -s PROGRAM FOLDER/zarsearch) and start it "
        "through that link.");
  [[maybe_unused]] int ignored = ::chdir(directory.c_str());
}
