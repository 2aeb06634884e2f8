// terminal_screen: the Screen shown on a real terminal through ncursesw.
//
// The cells live in the memory screen underneath; refresh() sends the cells
// that changed since the last refresh, the cursor position and its shape:
//
//   characters   code page 437 bytes as their Unicode glyphs (cp437.h)
//   colours      the 16 PC colours; on a terminal with only 8 the bright
//                foregrounds are drawn bold; blink as the terminal's blink
//   cursor       hidden (curs_set 0), normal (1), block (2, "very visible")
//
// Only the interactive menu takes over the terminal (standard input and
// output, which must both be terminals). The terminal is given back on every
// way out: destruction or close() (normal and error exits), exit() while the
// screen still lives, and the signals that end the program (terminal_guard).
// Widgets draw only into the cell buffer; the keyboard refreshes the terminal
// before it waits for a key.
#pragma once

#include <vector>

#include "kstio/memory_screen.h"

class TerminalScreen : public MemoryScreen {
 public:
  // Takes over the terminal; raises SystemError "The terminal cannot be used."
  // when standard input or output is not a usable terminal.
  TerminalScreen();
  // A normal cursor, then the terminal is given back.
  ~TerminalScreen() override;
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Sends what changed to the terminal.
  void refresh() override;
  // The terminal's picture is lost (resized, overwritten): the next refresh
  // redraws every cell.
  void invalidate();
  // Gives the terminal back now; drawing then goes to the buffer only.
  void close();
  bool active() const { return active_; }

 protected:
  void ringBell() override;

 private:
  // The terminal's colour pair for a PC attribute (allocated on first use).
  short pairFor(std::uint8_t attribute);
  void drawCell(int x, int y, const Cell& cell);

  bool active_ = false;
  bool sixteenColours_ = false;
  bool colours_ = false;
  bool wholeScreen_ = true;
  std::vector<Cell> shown_;
  std::vector<short> pairs_;  // by attribute & 0x7F; 0: not allocated yet
  short nextPair_ = 1;
  int guardSlot_ = -1;
};
