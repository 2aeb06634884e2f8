// keyboard: where every key of the system comes from.
//
// getKey(false) waits for a key, getKey(true) answers 0 at once when none is
// waiting (the indexer polls for Escape between records). Codes: keys.h.
//
// The keyboard also carries two editing flags shared by all entry fields
// (insert mode, off at start; type-over, on) and the exit-key list: the keys
// that end an edit besides Enter. It starts with Escape; forms add Up, PgUp,
// Down and PgDn while they run. An entry may have a handler, called when that
// key is recognised as an exit key.
//
// End of input: a keyboard whose input is exhausted (a closed terminal, the end
// of a test script) answers Escape to every wait and reports atEnd(), so that
// no widget waits for ever; a prompt that ignores Escape gives up then.
#pragma once

#include <functional>
#include <vector>

#include "kstio/keys.h"

class Keyboard {
 public:
  using ExitHandler = std::function<void()>;

  Keyboard();
  virtual ~Keyboard();

  // poll false: waits and returns the key's code. poll true: 0 when no key is
  // waiting, else the waiting key's code.
  virtual int getKey(bool poll) = 0;
  // True once the input is exhausted (every wait then answers Escape).
  virtual bool atEnd() const { return false; }

  void addExitKey(int code, ExitHandler handler = {});
  // Removes the first entry with this code.
  void removeExitKey(int code);
  // At the first entry with this code: calls its handler, if any, and answers true.
  bool isExitKey(int code);

  bool insertMode() const { return insertMode_; }
  void setInsertMode(bool on) { insertMode_ = on; }
  bool typeOver() const { return typeOver_; }

 private:
  struct ExitKey {
    int code;
    ExitHandler handler;
  };

  bool insertMode_ = false;
  bool typeOver_ = true;
  std::vector<ExitKey> exitKeys_;
};

// The process-wide keyboard: a TerminalPollKeyboard unless another one is installed.
Keyboard& keyboard();
// Installs `keyboard` (not owned); nullptr goes back to the default.
void setKeyboard(Keyboard* keyboard);
// Waits for any key of the process-wide keyboard.
int waitKey();
