/*
 * Hands scripted keys in order to both waits and polls, and counts polls and the keys actually
 * delivered.
 */
#include "tests/support/scripted_keyboard.h"

ScriptedKeyboard::ScriptedKeyboard(std::vector<int> keys, int fallback)
    : keys_(std::move(keys)), fallback_(fallback) {}

int ScriptedKeyboard::getKey(bool poll) {
  if (poll)
    ++polls_;
  int code = key::kNone;
  if (next_ < keys_.size()) {
    code = keys_[next_++];
  } else if (!poll) {
    code = fallback_;
    atEnd_ = true;
  }
  if (code != key::kNone)
    ++keysRead_;
  return code;
}

void ScriptedKeyboard::add(std::vector<int> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
  atEnd_ = false;
}
