// termios_keyboard: the keyboard of the command-line modes, read from the raw
// terminal through termios. The class is TerminalPollKeyboard: its use is the
// indexer's poll for Escape.
//
// It reads standard input only when that is a terminal and the program runs
// in its foreground; otherwise it never reads, every poll answers 0 and every
// wait answers Escape (end of input). On first use it puts the terminal in
// non-canonical mode without echo (signal keys such as Ctrl-C keep working),
// and it puts the old settings back on every way out: destruction (normal and
// error exits, as the process-wide keyboard is a static object) and the
// signals that end the program (terminal_guard).
//
// A poll is one poll(2) with timeout 0 when nothing is buffered: the indexer
// polls once per record for Escape.
#pragma once

#include <termios.h>

#include <string>

#include "kstio/keyboard.h"

class TerminalPollKeyboard : public Keyboard {
 public:
  // fd: the terminal to read (standard input).
  explicit TerminalPollKeyboard(int fd = 0);
  ~TerminalPollKeyboard() override;
  TerminalPollKeyboard(const TerminalPollKeyboard&) = delete;
  TerminalPollKeyboard& operator=(const TerminalPollKeyboard&) = delete;

  int getKey(bool poll) override;
  bool atEnd() const override { return atEnd_; }

 private:
  enum class State { Unused, Reading, NotATerminal };

  // Decides on first use whether to read at all, and sets the terminal up.
  bool ready();
  void restore();
  // Reads what is waiting into pending_, waiting up to timeoutMs (-1: for ever).
  // False at end of input.
  bool fill(int timeoutMs);

  int fd_;
  State state_ = State::Unused;
  bool atEnd_ = false;
  termios saved_{};
  int guardSlot_ = -1;
  std::string pending_;
};
