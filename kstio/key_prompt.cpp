/*
 * Reads keys until one is allowed (any key when no list was given), skipping the rest; at end of
 * input it answers Escape instead of waiting.
 */
#include "kstio/key_prompt.h"

#include <algorithm>

KeyPrompt::KeyPrompt() : EntryField(std::monostate{}, 1) {}

KeyPrompt::KeyPrompt(const std::string& allowed)
    : EntryField(std::monostate{}, 1), allowed_(std::vector<int>()) {
  for (char c : allowed)
    allowed_->push_back(static_cast<unsigned char>(c));
}

int KeyPrompt::run(Keyboard& keyboard) {
  for (;;) {
    lastKey_ = keyboard.getKey(false);
    if (!allowed_ || std::find(allowed_->begin(), allowed_->end(), lastKey_) != allowed_->end()) {
      return lastKey_;
    }
    if (keyboard.atEnd()) {
      lastKey_ = key::kEscape;
      return lastKey_;
    }
  }
}
