// curses_keyboard: the keyboard of the interactive mode, read through ncursesw.
// The class is TerminalKeyboard, the partner of TerminalScreen.
//
// ncurses (keypad mode, 25 ms escape delay) recognises the terminal's key
// sequences; this class turns them into the codes of keys.h:
//
//   arrows, Home/End, PgUp/PgDn, Ins/Del   their scan code x 256 (also the
//                                          keypad's corner keys, and the
//                                          Find/Select names of Home/End)
//   Backspace (^H, DEL or the key)         8
//   Enter (CR, LF or the keypad key)       13
//   Escape alone                           27
//   a character                            its code page 437 byte; characters
//                                          outside code page 437 are ignored
//   function keys and the like             ignored
//
// A resized terminal is redrawn at its new size (TerminalScreen::fitTerminal,
// which raises an error for a terminal now too small). Before every wait the
// screen is refreshed.
// The end of input (the terminal went away) answers Escape.
#pragma once

#include "kstio/keyboard.h"

class TerminalScreen;

class TerminalKeyboard : public Keyboard {
 public:
  // screen: the active terminal screen (not owned), which must outlive this.
  explicit TerminalKeyboard(TerminalScreen& screen);

  int getKey(bool poll) override;
  bool atEnd() const override { return atEnd_; }

 private:
  TerminalScreen& screen_;  // not owned
  bool atEnd_ = false;
};

// The code for what ncurses' wget_wch reported: `isKeyCode` for a KEY_ value,
// else a character. 0 when the key has no code.
int translateCursesKey(bool isKeyCode, unsigned value);
