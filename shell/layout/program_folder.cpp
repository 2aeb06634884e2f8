/*
 * Lists the program folder's directories, "CTL" first, and writes a fresh control table with one
 * record: REVISION as N 6.3 and ZARSETPATH as C 45.
 */
#include "shell/layout/program_folder.h"

#include "index/index_path.h"
#include "kstbase/database.h"

std::vector<std::string> programFolders() {
  std::vector<std::string> folders{"CTL"};
  folders.insert(folders.end(), indexFolders().begin(), indexFolders().end());
  return folders;
}

void writeControlTable(const std::string& fileName, double revision, const std::string& setupPath) {
  // The table is made under a local EngineContext of its own, separate from engineContext().
  EngineContext context;
  Database table(fileName, context);
  table.addField(control_table::kRevisionField, 'N', 6, 3);
  table.addField(control_table::kSetupPathField, 'C', control_table::kSetupPathWidth, 0);
  table.create();
  table.append();
  table.field(control_table::kRevisionField).storeNumber(revision);
  table.field(control_table::kSetupPathField).setText(setupPath);
  table.close();
}
