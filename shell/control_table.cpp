#include "shell/control_table.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "kstbase/dos_path.h"
#include "kstbase/file_utils.h"
#include "shell/application.h"
#include "shell/layout/program_folder.h"

namespace {

// Writes the new table in full under a name of this run's own, then links it
// to the table's name; link() never replaces a file, so of two first runs at
// once the second keeps the table of the first. Where the file system has no
// links, rename() puts it in place (replacing, at worst, an equal table).
void createControlTable(const Application& application, const std::string& fileName) {
  const std::string temporary =
      fileName.substr(0, fileName.rfind('.') + 1) + "$" + std::to_string(::getpid());
  bool written = false;
  try {
    writeControlTable(temporary, application.revision(), application.setupPath());
    written = syncFile(temporary);
  } catch (const SystemError&) {
    // Reported below, under the table's own name.
  }
  const std::string from = resolveDosPath(temporary);
  const std::string to = resolveDosPath(fileName);
  bool placed = written && (::link(from.c_str(), to.c_str()) == 0 || errno == EEXIST);
  if (written && !placed)
    placed = std::rename(from.c_str(), to.c_str()) == 0;
  ::unlink(from.c_str());
  if (!placed)
    throw SystemError(fileName + " cannot be created.");
}

}  // namespace

void openControlTable(Application& application) {
  Database& table = application.controlTable();
  if (!dosFileExists(table.fileName())) {
    for (const std::string& folder : programFolders())
      makeDirectory(folder);
    createControlTable(application, table.fileName());
  }
  table.open();
  application.setSetupPath(table.field(control_table::kSetupPathField).text(DataField::kBoth));
  table.close();
}
