/*
 * Reads keys through ncursesw's wide-character input and maps them to key codes.
 * translateCursesKey separates ncurses key codes, mapped by a switch, from characters, which go to
 * characterKey. getKey performs either a blocking read or a poll on stdscr, refits the screen on
 * resize and records the end of input in atEnd_, after which it answers without reading.
 */
#define NCURSES_NOMACROS
#define NCURSES_WIDECHAR 1
#include "kstio/curses_keyboard.h"

#include <ncursesw/curses.h>

#include <cerrno>

#include "kstbase/console_log.h"
#include "kstio/key_decoder.h"
#include "kstio/terminal_screen.h"

namespace {

// Several ncurses codes map to one key, such as the keypad corners for Home, End, PgUp and PgDn.
// Any other code yields kNone, which getKey skips.
int translateKeyCode(unsigned value) {
  switch (value) {
    case KEY_UP:
      return key::kUp;
    case KEY_DOWN:
      return key::kDown;
    case KEY_LEFT:
      return key::kLeft;
    case KEY_RIGHT:
      return key::kRight;
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return key::kHome;
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return key::kEnd;
    case KEY_PPAGE:
    case KEY_A3:
      return key::kPgUp;
    case KEY_NPAGE:
    case KEY_C3:
      return key::kPgDn;
    case KEY_IC:
      return key::kIns;
    case KEY_DC:
      return key::kDel;
    case KEY_BACKSPACE:
      return key::kBackspace;
    case KEY_ENTER:
      return key::kEnter;
  }
  return key::kNone;
}

}  // namespace

int translateCursesKey(bool isKeyCode, unsigned value) {
  return isKeyCode ? translateKeyCode(value) : characterKey(value);
}

TerminalKeyboard::TerminalKeyboard(TerminalScreen& screen) : screen_(screen) {}

int TerminalKeyboard::getKey(bool poll) {
  // Once input has ended or the screen is inactive, a poll gets kNone, while a blocking read gets
  // Escape and also marks the end.
  if (atEnd_ || !screen_.active()) {
    atEnd_ = !poll || atEnd_;
    return poll ? key::kNone : key::kEscape;
  }
  if (!poll) {
    consoleLog().flush();  // what is buffered is shown before the wait
    screen_.refresh();
  }
  // A timeout of 0 makes wget_wch return at once for a poll; -1 blocks until a key comes.
  wtimeout(stdscr, poll ? 0 : -1);
  for (;;) {
    wint_t value = 0;
    // errno is cleared so that EINTR after ERR comes from this call.
    errno = 0;
    int kind = wget_wch(stdscr, &value);
    if (kind == ERR) {
      if (poll)
        return key::kNone;
      // An interrupted blocking wait is retried; any other error is taken as the end of input.
      if (errno == EINTR)
        continue;
      atEnd_ = true;
      return key::kEscape;
    }
    // A resize refits the screen, and a blocking read then keeps waiting for a real key.
    if (kind == KEY_CODE_YES && value == KEY_RESIZE) {
      screen_.fitTerminal();
      if (poll)
        return key::kNone;
      continue;
    }
    int code = translateCursesKey(kind == KEY_CODE_YES, static_cast<unsigned>(value));
    if (code != key::kNone)
      return code;
    // For an unmapped key a poll returns kNone, while a blocking read waits for the next key.
    if (poll)
      return key::kNone;
  }
}
