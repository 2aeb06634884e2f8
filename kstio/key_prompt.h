// key_prompt: waits for one key out of an allowed set ("YNyn" allows Y, N, y
// and n), or for any key when there is no set. The key is returned as typed:
// a caller that wants Y upper-cases it. Escape is an ordinary key here, so a
// "YNyn" prompt ignores it; only when the keyboard's input has ended does the
// prompt give up and answer Escape, instead of waiting for ever.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kstio/entry_field.h"

class KeyPrompt : public EntryField {
 public:
  // Any key.
  KeyPrompt();
  // One allowed key per character of `allowed`.
  explicit KeyPrompt(const std::string& allowed);

  void load() override {}
  int run(Keyboard& keyboard) override;
  bool validate() override { return false; }

 protected:
  void store() override {}  // a prompt binds no variable

 private:
  std::optional<std::vector<int>> allowed_;
};
