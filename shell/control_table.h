// control_table: the program's own one-record table "CTL\_GSET.DBF" and the
// working directories below the program's directory.
//
//   field       type  width  decimals  content
//   REVISION    N     6      3         1.000, written when the table is created
//   ZARSETPATH  C     45     0         the host setup directory; blank when new
//
// First run (no table): the directories "CTL", "INDEXES", "INDEXES\0" ..
// "INDEXES\9" are made (failures ignored), the table is created with one
// record and left open (it reaches the disk when it is closed). Later runs
// read ZARSETPATH, trimmed on both sides, into the setup path.
#pragma once

class Application;

void openControlTable(Application& application);
