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
#pragma once

#include <string>

class Application;
class EntryField;

void editConfiguration(Application& application);

// The path field's validation hook: removes trailing blanks and, unless the
// text is empty or ends with a backslash, appends one. A path that would not
// fit the field with its backslash stays as typed and the hook answers true,
// which keeps the user in the field (a stored path without its separator
// would silently form wrong host paths).
bool normalizeSetupPath(std::string& path, EntryField& field);
