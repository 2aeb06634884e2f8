/*
 * Shows a MemoryScreen's cells on a terminal through ncursesw. The constructor requires both
 * standard streams to be terminals and no other TerminalScreen to hold one, arms a terminal_guard
 * slot, starts curses and sizes the cell buffer to the terminal; close undoes this and is reached
 * from the destructor, an exit handler, or a terminal that is too small. refresh compares each
 * cell with shown_, the copy last sent, and draws only changed cells through drawCell, which maps
 * the PC attribute to a colour pair from pairFor or to video attributes, and the byte to its
 * Unicode glyph. invalidate makes the next refresh redraw everything.
 */
#define NCURSES_NOMACROS
// Enables the wide-character interface (cchar_t, setcchar, mvwadd_wch) that drawCell uses for the
// Unicode glyphs.
#define NCURSES_WIDECHAR 1
#include "kstio/terminal_screen.h"

#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <termios.h>
#include <unistd.h>
// term.h names capabilities as macros; these two clash with the screen's size.
#undef columns
#undef lines

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kstbase/system_error.h"
#include "kstio/cp437.h"
#include "kstio/terminal_guard.h"

namespace {

// PC colour numbers 0-7 as curses colours.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Also marks the terminal as taken: a second TerminalScreen is refused while this is set.
TerminalScreen* activeScreen = nullptr;  // not owned; the one that holds the terminal

// exit() while a terminal screen is alive still gives the terminal back.
void closeAtExit() {
  if (activeScreen != nullptr)
    activeScreen->close();
}

// Box drawing needs a UTF-8 character type; the "C" locale has none.
void chooseLocale() {
  std::setlocale(LC_CTYPE, "");
  // The environment's locale is kept when its codeset is UTF-8; otherwise C.UTF-8 is tried.
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A terminfo string without its padding delays ("$<5>").
std::string capability(const char* name) {
  char* value = tigetstr(name);
  // tigetstr answers null for an absent capability and (char*)-1 for a name that is not a string
  // capability; both read as empty.
  if (value == nullptr || value == reinterpret_cast<char*>(-1))
    return "";
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
    // "$<5>" is skipped from the dollar to the closing bracket; a "$<" with no closing bracket is
    // kept as text.
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    text.push_back(*p);
  }
  return text;
}

// Without an alternate screen the menu's picture would stay behind on exit.
bool needsClearOnExit() {
  return capability("smcup").empty();
}

// What a signal handler writes to leave the screen mode.
std::string leaveText() {
  // Built once, when the slot is armed, so the signal handler only writes ready bytes: attributes
  // off, normal cursor, keypad off, then clear or leave the alternate screen.
  return capability("sgr0") + capability("cnorm") + capability("rmkx") +
         (needsClearOnExit() ? capability("clear") : capability("rmcup"));
}

}  // namespace

std::string tooSmallMessage(int columns, int rows) {
  return "The terminal is too small for the menu: it needs " + std::to_string(kMinimumColumns) +
         " columns and " + std::to_string(kMinimumRows) + " rows, this one has " +
         std::to_string(columns) + " x " + std::to_string(rows) + ".";
}

TerminalScreen::TerminalScreen() : pairs_(128, 0) {
  if (::isatty(0) != 1 || ::isatty(1) != 1 || activeScreen != nullptr) {
    throw SystemError("The terminal cannot be used.");
  }
  chooseLocale();
  termios saved{};
  ::tcgetattr(1, &saved);
  // Our handlers go in before ncurses looks, so ncurses leaves those signals to us.
  guardSlot_ = terminal_guard::arm(1, saved, "");
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    // Nothing of curses is up yet, so only the slot is given back.
    terminal_guard::disarm(guardSlot_);
    throw SystemError("The terminal cannot be used.");
  }
  terminal_guard::disarm(guardSlot_);
  // The slot is armed again with the leave text, which needs newterm first because tigetstr reads
  // the terminal's terminfo entry.
  guardSlot_ = terminal_guard::arm(1, saved, leaveText());
  active_ = true;
  activeScreen = this;
  static bool atExitRegistered = false;
  // Registered once per process; if registration fails, a later TerminalScreen tries again.
  if (!atExitRegistered)
    atExitRegistered = std::atexit(closeAtExit) == 0;

  cbreak();
  noecho();
  // nonl keeps Enter arriving as a carriage return; keypad turns function keys into KEY_ codes;
  // the 25 ms escape delay reports a lone Esc quickly.
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  // Colours need at least 8 terminal colours; bright foregrounds as colours need 16.
  colours_ = has_colors() && start_color() == OK && COLORS >= 8;
  sixteenColours_ = colours_ && COLORS >= 16;
  clearOnExit_ = needsClearOnExit();
  // Too small a terminal is given back inside takeTerminalSize before its error leaves the
  // constructor.
  takeTerminalSize();
  invalidate();
  refresh();
}

void TerminalScreen::takeTerminalSize() {
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  if (columns < kMinimumColumns || rows < kMinimumRows) {
    close();
    throw SystemError(tooSmallMessage(columns, rows));
  }
  resize(columns, rows);
  // shown_ matches the new size; its contents do not matter because invalidate makes the next
  // refresh draw every cell.
  shown_.assign(static_cast<std::size_t>(columns * rows), Cell{});
}

void TerminalScreen::fitTerminal() {
  if (!active_)
    return;
  takeTerminalSize();
  invalidate();
  refresh();
}

TerminalScreen::~TerminalScreen() {
  close();
}

void TerminalScreen::close() {
  if (!active_)
    return;
  setCursorShape(cursor::kNormal);
  if (shown_.size() == cells().size())  // not before the size was taken
    refresh();
  if (clearOnExit_) {
    werase(stdscr);
    wrefresh(stdscr);
  }
  endwin();
  active_ = false;
  activeScreen = nullptr;
  terminal_guard::disarm(guardSlot_);
  guardSlot_ = -1;
}

void TerminalScreen::invalidate() {
  wholeScreen_ = true;
  if (active_)
    clearok(curscr, TRUE);
}

void TerminalScreen::ringBell() {
  if (active_)
    beep();
}

short TerminalScreen::pairFor(std::uint8_t attribute) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  if (!sixteenColours_)
    foreground &= 0x07;
  // Indexed by foreground + 16 x background, 0 to 127: attribute 0x1F gives 31, or 23 on an
  // 8-colour terminal where the foreground is cut to 7. A bright foreground maps to the curses
  // colour plus 8, e.g. COLOR_WHITE + 8.
  short& pair = pairs_[foreground + 16 * background];
  // Pair 0 (the terminal's default colours) stays when the pairs run out or init_pair fails; a
  // failed attribute is tried again next time.
  if (pair == 0 && nextPair_ < COLOR_PAIRS) {
    short curses = static_cast<short>(kCursesColour[foreground & 7] + (foreground & 8));
    if (init_pair(nextPair_, curses, kCursesColour[background]) == OK)
      pair = nextPair_++;
  }
  return pair;
}

void TerminalScreen::drawCell(int x, int y, const Cell& cell) {
  attr_t attributes = A_NORMAL;
  short pair = 0;
  const int foreground = cell.attribute & 0x0F;
  const int background = (cell.attribute >> 4) & 0x07;
  if (colours_) {
    std::uint8_t shown = cell.attribute;
    if (!sixteenColours_ && (foreground & 0x08)) {
      attributes |= A_BOLD;
      // Attribute 0x7F, white on light grey, has 15 & 7 == 7, so it is shown as 0x70: black on
      // light grey, drawn bold.
      if ((foreground & 0x07) == background)  // bright on its own dark colour
        shown = static_cast<std::uint8_t>(cell.attribute & 0xF0);
    }
    pair = pairFor(shown);
  } else {
    if (background == colour::kLightGrey)
      attributes |= A_REVERSE;
    if (foreground == colour::kDarkGrey)
      attributes |= A_DIM;
    else if (foreground & 0x08)
      attributes |= A_BOLD;
  }
  if (cell.attribute & 0x80)
    attributes |= A_BLINK;
  wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.character)), L'\0'};
  cchar_t shown;
  setcchar(&shown, text, attributes, pair, nullptr);
  mvwadd_wch(stdscr, y, x, &shown);
}

void TerminalScreen::refresh() {
  if (!active_)
    return;
  std::size_t i = 0;
  for (int y = 0; y < rows(); ++y) {
    for (int x = 0; x < columns(); ++x, ++i) {
      const Cell cell = shownCell(x, y);
      // Unless the whole screen is invalidated, a cell equal to the one last sent is skipped.
      if (!wholeScreen_ && shown_[i].character == cell.character &&
          shown_[i].attribute == cell.attribute) {
        continue;
      }
      drawCell(x, y, cell);
      shown_[i] = cell;
    }
  }
  wholeScreen_ = false;
  std::uint16_t shape = cursorShape();
  // A cursor outside the screen is hidden and not moved.
  bool onScreen = cursorColumn() < columns() && cursorRow() < rows();
  // Shape kHidden gives 0, kBlock 2 and any other shape, kNormal included, 1.
  curs_set(shape == cursor::kHidden || !onScreen ? 0 : shape == cursor::kBlock ? 2 : 1);
  if (onScreen)
    wmove(stdscr, cursorRow(), cursorColumn());
  wrefresh(stdscr);
}
