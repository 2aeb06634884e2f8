#include "shell/config_screen.h"

#include <memory>

#include "kstbase/text.h"
#include "kstio/screen.h"
#include "kstio/table_form.h"
#include "kstio/text_window.h"
#include "shell/application.h"

bool normalizeSetupPath(std::string& path, EntryField& field) {
  path = text::trimmed(path, text::kTrimTrailing);
  if (path.empty() || path.back() == '\\')
    return false;
  if (static_cast<int>(path.size()) + 1 > field.maximumLength())
    return true;
  path.push_back('\\');
  return false;
}

namespace {

// Asks " Save changes (Y/N)? " in its own box; true for Y or y.
bool confirmSave() {
  FramedTextWindow question(28, 4, 50, 6);
  question.setColours(15, 2);
  question.show();
  question.clear();
  bool yes = askYesNo(question, " Save changes (Y/N)? ");
  question.hide();
  return yes;
}

}  // namespace

void editConfiguration(Application& application) {
  FramedTextWindow window(2, 3, 77, 8);
  window.setColours(15, 3);
  window.setTitle("ZAR Search Configuration");
  window.show();
  window.clear();

  Database& table = application.controlTable();
  table.open();
  TableForm form(table, 4, 7);
  FormField& path = form.addFormField("ZARSETPATH", " Path to ZARSETUP.EXE: ", 3, 5);
  path.editor().setHook(std::function<bool(std::string&, EntryField&)>(normalizeSetupPath));
  window.write(" <ESC> to return");

  for (;;) {
    screen().setBackground(3);
    while (form.run() != 27) {
    }
    screen().setBackground(1);
    if (!confirmSave())
      break;
    // Y: normalise once more; a path too long for its separator goes back to the form.
    if (path.editor().validate())
      continue;
    form.storeAll();
    application.setSetupPath(table.field("ZARSETPATH").text(DataField::kBoth));
    break;
  }
  table.close();
  window.hide();
}
