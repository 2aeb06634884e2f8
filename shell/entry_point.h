// entry_point: the program's run from start to end.
//
//   1. make the program's own directory current (application.h)
//   2. open or create the control table (control_table.h)
//   3. run the command line's requests and indexing, or the main menu
//
// Every error of the system ends up here: the terminal screen (if it was
// started) is left, the message goes on its own line to standard error, and
// the run ends with status 1. A normal run ends with 0. The starting
// directory is current again afterwards either way.
#pragma once

int runProgram(int argc, const char* const* argv);

// The text of --help.
const char* usageText();
