// terminal_guard: gives the terminal back when a signal ends the program.
//
// Whoever changes the terminal's settings (the poll keyboard, the terminal
// screen) arms a slot with the settings to put back and the control text that
// leaves its screen mode (may be empty). When SIGINT, SIGTERM, SIGHUP or
// SIGQUIT arrives, the handler writes each armed slot's text, restores its
// settings (newest slot first), and ends the program by the same signal, as
// if no handler had been installed. Signals that were ignored when the first
// slot was armed stay ignored (a run under nohup keeps running).
//
// The normal ways out (destructors, exit) disarm their slot after restoring
// the terminal themselves.
#pragma once

#include <termios.h>

#include <string_view>

namespace terminal_guard {

// Returns the slot, or -1 when every slot is taken (nothing is then guarded).
int arm(int fd, const termios& settings, std::string_view leaveText);
void disarm(int slot);

}  // namespace terminal_guard
