/*
 * Keeps the list of exit keys that every Keyboard carries, and picks the process-wide keyboard.
 * keyboard() returns the installed keyboard, or else a TerminalPollKeyboard made on first use.
 * waitKey() asks that keyboard for a key and blocks until one comes. Exit keys are matched by code
 * in the order they were added, so with duplicate codes only the earliest entry counts.
 */
#include "kstio/keyboard.h"

#include <algorithm>

#include "kstio/termios_keyboard.h"

Keyboard::Keyboard() {
  // Escape is on the list from construction, so it ends an edit unless someone removes it.
  addExitKey(key::kEscape);
}

Keyboard::~Keyboard() = default;

void Keyboard::addExitKey(int code, ExitHandler handler) {
  exitKeys_.push_back(ExitKey{code, std::move(handler)});
}

void Keyboard::removeExitKey(int code) {
  auto found = std::find_if(exitKeys_.begin(), exitKeys_.end(),
                            [code](const ExitKey& entry) { return entry.code == code; });
  if (found != exitKeys_.end())
    exitKeys_.erase(found);
}

bool Keyboard::isExitKey(int code) {
  for (const ExitKey& entry : exitKeys_) {
    if (entry.code == code) {
      // The copy keeps the handler alive while it runs: if it adds or removes exit keys, the
      // vector may reallocate or erase, and `entry` would then dangle.
      ExitHandler handler = entry.handler;  // the handler may change the list
      if (handler)
        handler();
      return true;
    }
  }
  return false;
}

namespace {

Keyboard* installed = nullptr;  // not owned

}  // namespace

Keyboard& keyboard() {
  if (installed != nullptr)
    return *installed;
  // This is built only when keyboard() is first called with nothing installed, and it stays alive
  // after a later setKeyboard.
  static TerminalPollKeyboard standardInput;
  return standardInput;
}

void setKeyboard(Keyboard* keyboard) {
  installed = keyboard;
}

int waitKey() {
  return keyboard().getKey(false);
}
