// control_table: the program's own one-record table "CTL\_GSET.DBF" and the
// working directories below the program's directory.
//
//   field       type  width  decimals  content
//   REVISION    N     6      3         1.000, written when the table is created
//   ZARSETPATH  C     45     0         the host setup directory; blank when new
//
// First run (no table): the directories "CTL", "INDEXES", "INDEXES\0" ..
// "INDEXES\9" are made (failures ignored) and the table is created with one
// record. It is written whole under a name of the run's own and then linked
// into place, so that a run started meanwhile (the host starts one per caller)
// never finds half a table, and a first run killed or stopped by a full disk
// leaves no table rather than a damaged one. Every run then reads ZARSETPATH,
// trimmed on both sides, into the setup path; the table is closed again.
#pragma once

class Application;

void openControlTable(Application& application);
