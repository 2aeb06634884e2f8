#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include "kstio/terminal_screen.h"

#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <termios.h>
#include <unistd.h>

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

TerminalScreen* activeScreen = nullptr;  // not owned; the one that holds the terminal

// exit() while a terminal screen is alive still gives the terminal back.
void closeAtExit() {
  if (activeScreen != nullptr)
    activeScreen->close();
}

// Box drawing needs a UTF-8 character type; the "C" locale has none.
void chooseLocale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A terminfo string without its padding delays ("$<5>").
std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1))
    return "";
  std::string text;
  for (const char* p = value; *p != '\0'; ++p) {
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

// What a signal handler writes to leave the screen mode.
std::string leaveText() {
  return capability("sgr0") + capability("cnorm") + capability("rmkx") + capability("rmcup");
}

}  // namespace

TerminalScreen::TerminalScreen() : shown_(kScreenCells), pairs_(128, 0) {
  if (::isatty(0) != 1 || ::isatty(1) != 1 || activeScreen != nullptr) {
    throw SystemError("The terminal cannot be used.");
  }
  chooseLocale();
  termios saved{};
  ::tcgetattr(1, &saved);
  // Our handlers go in before ncurses looks, so ncurses leaves those signals to us.
  guardSlot_ = terminal_guard::arm(1, saved, "");
  if (newterm(nullptr, stdout, stdin) == nullptr) {
    terminal_guard::disarm(guardSlot_);
    throw SystemError("The terminal cannot be used.");
  }
  terminal_guard::disarm(guardSlot_);
  guardSlot_ = terminal_guard::arm(1, saved, leaveText());
  active_ = true;
  activeScreen = this;
  static bool atExitRegistered = false;
  if (!atExitRegistered)
    atExitRegistered = std::atexit(closeAtExit) == 0;

  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  colours_ = has_colors() && start_color() == OK && COLORS >= 8;
  sixteenColours_ = colours_ && COLORS >= 16;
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
  refresh();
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
  short& pair = pairs_[foreground + 16 * background];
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
  if (colours_) {
    pair = pairFor(cell.attribute);
    if (!sixteenColours_ && (cell.attribute & 0x08))
      attributes |= A_BOLD;
  } else {
    if (cell.attribute & 0x70)
      attributes |= A_REVERSE;
    if (cell.attribute & 0x08)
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
  const auto& now = cells();
  for (std::size_t i = 0; i < kScreenCells; ++i) {
    const Cell& cell = now[i];
    if (!wholeScreen_ && shown_[i].character == cell.character &&
        shown_[i].attribute == cell.attribute) {
      continue;
    }
    drawCell(static_cast<int>(i % kScreenColumns), static_cast<int>(i / kScreenColumns), cell);
    shown_[i] = cell;
  }
  wholeScreen_ = false;
  std::uint16_t shape = cursorShape();
  bool onScreen = cursorColumn() < kScreenColumns && cursorRow() < kScreenRows;
  curs_set(shape == cursor::kHidden || !onScreen ? 0 : shape == cursor::kBlock ? 2 : 1);
  if (onScreen)
    wmove(stdscr, cursorRow(), cursorColumn());
  wrefresh(stdscr);
}
