// setup_path_text: how the setup path is kept in the control table.
//
// The configuration screen edits screen characters (code page 437 bytes, one
// per cell); the file system's names are UTF-8. ZARSETPATH therefore holds the
// path in UTF-8, so that a folder typed as "/srv/bbs/été/" is the folder of
// that name. A path of ASCII characters is the same bytes either way, so it is
// stored exactly as before. A stored value that is not UTF-8 (written by
// another tool) is shown and kept byte for byte.
#pragma once

#include <string>
#include <string_view>

// Screen characters -> the bytes stored (UTF-8).
std::string setupPathForTable(std::string_view edited);
// Stored bytes -> screen characters: UTF-8 whose characters all exist in code
// page 437 is converted; anything else stays as it is.
std::string setupPathForEditing(std::string_view stored);
