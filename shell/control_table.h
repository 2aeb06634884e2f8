// control_table: opens the program's own one-record table "CTL\_GSET.DBF"
// (its fields: layout/program_folder.h) and makes the working directories below
// the program's directory.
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
