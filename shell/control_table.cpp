#include "shell/control_table.h"

#include <string>

#include "kstbase/dos_path.h"
#include "kstbase/file_utils.h"
#include "shell/application.h"

void openControlTable(Application& application) {
  Database& table = application.controlTable();
  if (!dosFileExists(table.fileName())) {
    makeDirectory("CTL");
    makeDirectory("INDEXES");
    for (char d = '0'; d <= '9'; ++d)
      makeDirectory(std::string("INDEXES\\") + d);
    table.addField("REVISION", 'N', 6, 3);
    table.addField("ZARSETPATH", 'C', 45, 0);
    table.create();
    table.append();
    table.field("REVISION").storeNumber(application.revision());
    table.field("ZARSETPATH").setText(application.setupPath());
    return;
  }
  table.open();
  application.setSetupPath(table.field("ZARSETPATH").text(DataField::kBoth));
  table.close();
}
