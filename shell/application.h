// application: the single program-wide object. It holds the control table
// ("CTL\_GSET.DBF"), the directory that was current when the program started
// (made current again when the object goes away, after an error too), the
// revision number and the host setup path (ZARSETPATH, the prefix of every
// host table path).
#pragma once

#include <string>
#include <string_view>

#include "indexer/host_paths.h"
#include "kstbase/database.h"

class Application {
 public:
  explicit Application(EngineContext& context);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Database& controlTable() { return controlTable_; }
  float revision() const { return 1.0f; }
  std::string title() const;

  const std::string& setupPath() const { return hostPaths_.setupPath(); }
  void setSetupPath(std::string path) { hostPaths_ = HostPaths(std::move(path)); }
  // The host's tables, below the setup path.
  const HostPaths& hostPaths() const { return hostPaths_; }

 private:
  Database controlTable_;
  std::string startDirectory_;
  HostPaths hostPaths_;
};

// "ZAR Search v" + the revision with three decimals: the title line of the
// interactive mode and the text of --version.
std::string programTitle(float revision = 1.0f);

// The folders the program is installed into, as the build set them.
const char* defaultCommandFolders();

// Makes the program's own folder current: the directory part of argv[0] (a
// link to the program placed in a data folder makes that folder the
// program's own). Started through the command path (argv[0] without a
// directory), or from one of `commandFolders` (':'-separated; the folders the
// program is installed into), it has no folder of its own: SystemError, and
// nothing changes. A folder that cannot be entered is ignored.
void enterProgramDirectory(const char* programPath,
                           std::string_view commandFolders = defaultCommandFolders());
