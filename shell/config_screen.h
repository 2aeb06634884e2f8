// config_screen: "Edit Configuration", the one setting of the system: the
// host setup directory in the control table's field ZARSETPATH.
//
//   += ZAR Search Configuration =========================================+
//   | <ESC> to return                                                    |
//   |                                                                    |
//   | Path to ZARSETUP.EXE: [45 characters, red on light grey]           |
//   +--------------------------------------------------------------------+
//
// Escape leaves the form; " Save changes (Y/N)? " then decides whether the
// normalised path is stored and becomes the one the rest of the run uses.
// The row below the field notes what the operator should know first: a full
// field that leaves no room for the closing \ (the path is then stored as
// typed), or a path whose accented letters make it longer than the 45 bytes
// stored (it then goes back to the form). The path is stored in UTF-8
// (setup_path_text.h).
#pragma once

#include <string>
#include <string_view>

class Application;
class EntryField;

void editConfiguration(Application& application);

// The path field's validation hook: removes trailing blanks and, unless the
// text is empty or already ends with a separator (\ or /), appends a
// backslash when the field has room for it. It always answers false (the
// user is never kept in the field).
bool normalizeSetupPath(std::string& path, EntryField& field);
bool endsWithSeparator(std::string_view path);
