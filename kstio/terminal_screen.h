// terminal_screen: the Screen shown on a real terminal through ncursesw.
//
// The cells live in the memory screen underneath; refresh() sends the cells
// that changed since the last refresh, the cursor position and its shape:
//
//   characters   code page 437 bytes as their Unicode glyphs (cp437.h)
//   colours      the 16 PC colours; on a terminal with only 8 the bright
//                foregrounds are drawn bold, and a foreground that becomes
//                the background's colour (white on light grey, the menu's
//                current line) is drawn black so that it stays visible;
//                blink as the terminal's blink
//   no colours   light grey backgrounds (desktop, status line, current
//                lines, entry fields) in reverse video, other backgrounds
//                plain; bright foregrounds bold, dark grey dim
//   cursor       hidden (curs_set 0), normal (1), block (2, "very visible")
//   key hint     laid over the status line (MemoryScreen::shownCell)
//
// Size: the cell buffer takes the terminal's size, which must be at least
// kMinimumColumns x kMinimumRows; a smaller terminal is refused with a
// SystemError, at start and when the terminal is resized to it (fitTerminal).
// A terminal without an alternate screen is cleared when it is given back.
//
// Only the interactive menu takes over the terminal (standard input and
// output, which must both be terminals). The terminal is given back on every
// way out: destruction or close() (normal and error exits), exit() while the
// screen still lives, and the signals that end the program (terminal_guard).
// Widgets draw only into the cell buffer; the keyboard refreshes the terminal
// before it waits for a key.
#pragma once

#include <string>
#include <vector>

#include "kstio/memory_screen.h"

class TerminalScreen : public MemoryScreen {
 public:
  // Takes over the terminal; raises SystemError "The terminal cannot be used."
  // when standard input or output is not a usable terminal, and the message of
  // tooSmallMessage when it is too small (the terminal is given back first).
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
  // The terminal was resized: the cell buffer takes its new size and the
  // screen is redrawn. A terminal now too small is given back and the
  // message of tooSmallMessage raised as a SystemError.
  void fitTerminal();
  // Gives the terminal back now; drawing then goes to the buffer only.
  void close();
  bool active() const { return active_; }

 protected:
  void ringBell() override;

 private:
  // The terminal's colour pair for a PC attribute (allocated on first use).
  short pairFor(std::uint8_t attribute);
  void drawCell(int x, int y, const Cell& cell);

  // The terminal's size, or the error when it is below the minimum.
  void takeTerminalSize();

  bool active_ = false;
  bool clearOnExit_ = false;
  bool sixteenColours_ = false;
  bool colours_ = false;
  bool wholeScreen_ = true;
  std::vector<Cell> shown_;
  std::vector<short> pairs_;  // by attribute & 0x7F; 0: not allocated yet
  short nextPair_ = 1;
  int guardSlot_ = -1;
};

// "The terminal is too small for the menu: it needs 80 columns and 24 rows,
// this one has 60 x 20."
std::string tooSmallMessage(int columns, int rows);
