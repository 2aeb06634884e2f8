// program_folder: what the program keeps in its own folder. Its first run
// makes it (control_table.h); mkhost -p prepares one for a host.
//
//   CTL\                       the control table's folder
//   CTL\_GSET.DBF              the control table, one record:
//
//     field       type  width  decimals  content
//     REVISION    N     6      3         1.000, written when the table is created
//     ZARSETPATH  C     45     0         the host setup directory; blank when new
//
//   INDEXES\, INDEXES\0 .. 9   the keyword indexes (index_path.h)
#pragma once

#include <string>
#include <vector>

namespace control_table {

inline constexpr char kPath[] = "CTL\\_GSET.DBF";
inline constexpr char kRevisionField[] = "REVISION";
inline constexpr char kSetupPathField[] = "ZARSETPATH";
inline constexpr int kSetupPathWidth = 45;

}  // namespace control_table

// The folders of the program folder (DOS paths), in the order they are made:
// "CTL", then the index folders.
std::vector<std::string> programFolders();

// Creates the control table `fileName` (a DOS path) holding its one record.
// Errors are the table layer's SystemError; a table left half written is the
// caller's to remove.
void writeControlTable(const std::string& fileName, double revision, const std::string& setupPath);
