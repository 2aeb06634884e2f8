/*
 * Runs the configuration dialog over the control table's ZARSETPATH field. editConfiguration
 * converts the stored UTF-8 to screen characters, lets a Form edit them with normalizeSetupPath as
 * the field's hook, and shows noteFor's warning on the row below after each pass of the form. On a
 * confirmed save it converts back and stores the path before handing it to the Application. The
 * table stays open for the whole dialog and is closed on every way out.
 */
#include "shell/config_screen.h"

#include <memory>

#include "kstbase/text.h"
#include "kstio/form.h"
#include "kstio/screen.h"
#include "kstio/text_window.h"
#include "shell/application.h"
#include "shell/layout/program_folder.h"
#include "shell/setup_path_text.h"

bool endsWithSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

bool normalizeSetupPath(std::string& path, EntryField& field) {
  path = text::trimmed(path, text::kTrimTrailing);
  if (path.empty() || endsWithSeparator(path))
    return false;
  // Example: "C:\ZAR  " is trimmed to "C:\ZAR" and becomes "C:\ZAR\"; a path already filling all
  // 45 places gets no backslash.
  if (static_cast<int>(path.size()) < field.maximumLength())
    path.push_back('\\');
  return false;
}

namespace {

constexpr int kNoteRow = 7;  // the window's row below the path field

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

// Writes `note` on the configuration window's note row (blank clears it).
void showNote(std::string_view note) {
  Screen& out = screen();
  ScreenState saved;
  out.saveState(saved);
  out.setForeground(15);
  out.setBackground(3);
  out.setCursor(2, kNoteRow);
  std::string line(note);
  // Padded to 76 columns so that a shorter note fully overwrites a longer one left from an earlier
  // pass.
  line.resize(76, ' ');
  out.writeString(line);
  out.restoreState(saved);
}

// What the operator should know about `path` before it is saved.
std::string noteFor(const std::string& path, EntryField& field) {
  std::string normalized = path;
  normalizeSetupPath(normalized, field);
  // Measured in stored UTF-8 bytes, not screen characters: "é" takes one cell but two bytes.
  if (setupPathForTable(normalized).size() > static_cast<std::size_t>(field.maximumLength()))
    return " Too long to store: each accented letter takes two of the 45 places.";
  if (!normalized.empty() && !endsWithSeparator(normalized))
    return " The field is full: no \\ fits after the path, it is stored without one.";
  return "";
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
  DataField& stored = table.field(control_table::kSetupPathField);
  std::string path = setupPathForEditing(stored.text(DataField::kTrailing));
  Form form(4, 7);
  FormField& field = form.addField(std::make_unique<TextField>(path, stored.width()),
                                   " Path to ZARSETUP.EXE: ", 3, 5);
  EntryField& editor = field.editor();
  editor.setHook(std::function<bool(std::string&, EntryField&)>(normalizeSetupPath));
  window.write(" <ESC> to return");

  KeyHint hint("Ins Insert  Esc Done");
  for (;;) {
    screen().setBackground(3);
    // form.run returns the key that ended it; every key but Escape (27) refreshes the note and
    // enters the form again.
    while (form.run() != 27)
      showNote(noteFor(path, editor));
    std::string note = noteFor(path, editor);
    showNote(note);
    screen().setBackground(1);
    if (!confirmSave())
      break;
    editor.validate();  // Y: normalise once more
    std::string bytes = setupPathForTable(path);
    if (bytes.size() > static_cast<std::size_t>(stored.width()))
      continue;  // the note says why; the path goes back to the form
    stored.setText(bytes);
    // Read back from the field, trimmed on both sides, so the Application gets what the table now
    // holds rather than the edited screen text.
    application.setSetupPath(stored.text(DataField::kBoth));
    break;
  }
  table.close();
  window.hide();
}
