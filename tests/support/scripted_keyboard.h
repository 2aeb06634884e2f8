// scripted_keyboard: a Keyboard that plays a fixed list of keys (a test double).
//
// Waits take the next key of the script; once it is used up they answer the
// fallback key (Escape unless given), and from the first such answer on the
// keyboard reports atEnd(). Polls
// take the next key too (a 0 in the script means "nothing waiting") and answer
// 0 after the script, so a polling loop runs to its end.
#pragma once

#include <cstddef>
#include <vector>

#include "kstio/keyboard.h"

class ScriptedKeyboard : public Keyboard {
 public:
  explicit ScriptedKeyboard(std::vector<int> keys = {}, int fallback = key::kEscape);

  int getKey(bool poll) override;
  bool atEnd() const override { return atEnd_; }

  // Appends keys to the script.
  void add(std::vector<int> keys);
  // Keys handed out so far, fallbacks included; polls that found nothing not counted.
  int keysRead() const { return keysRead_; }
  int polls() const { return polls_; }

 private:
  std::vector<int> keys_;
  std::size_t next_ = 0;
  int fallback_;
  bool atEnd_ = false;
  int keysRead_ = 0;
  int polls_ = 0;
};
