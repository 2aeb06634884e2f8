// widget_fixture: widgets run on a MemoryScreen with a ScriptedKeyboard, both
// installed as the process-wide screen and keyboard for the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kstio/keyboard.h"
#include "kstio/memory_screen.h"
#include "tests/support/scripted_keyboard.h"
#include "tests/support/test_case.h"

// A scripted keyboard that copies the screen each time a key is asked for, so
// a test can see what a widget showed while it waited (widgets that restore
// the screen when they leave show nothing afterwards).
class WatchingKeyboard : public ScriptedKeyboard {
 public:
  WatchingKeyboard(Screen& screen, std::vector<int> keys, int fallback)
      : ScriptedKeyboard(std::move(keys), fallback), screen_(screen) {}
  int getKey(bool poll) override {
    screen_.saveScreen(seen_);
    return ScriptedKeyboard::getKey(poll);
  }
  // The screen at the last request for a key.
  const ScreenImage& seen() const { return seen_; }

 private:
  Screen& screen_;
  ScreenImage seen_;
};

class WidgetTest : public testing::Test {
 protected:
  WidgetTest() : keys_(std::make_unique<WatchingKeyboard>(screen_, std::vector<int>{}, 27)) {
    setScreen(&screen_);
    setKeyboard(keys_.get());
  }
  ~WidgetTest() override {
    setKeyboard(nullptr);
    setScreen(nullptr);
  }

  // Replaces the keyboard with one that plays `keys`, then `fallback`.
  ScriptedKeyboard& script(std::vector<int> keys, int fallback = 27) {
    keys_ = std::make_unique<WatchingKeyboard>(screen_, std::move(keys), fallback);
    setKeyboard(keys_.get());
    return *keys_;
  }

  // The characters of row y from column x, `length` of them.
  std::string text(int x, int y, int length) const {
    return screen_.row(y).substr(static_cast<std::size_t>(x), static_cast<std::size_t>(length));
  }
  std::uint8_t attributeAt(int x, int y) const { return screen_.cell(x, y).attribute; }
  // The same on the screen as it was when the last key was asked for.
  std::string seenText(int x, int y, int length) const {
    std::string out;
    for (int i = 0; i < length; ++i)
      out += static_cast<char>(seenCell(x + i, y)[0]);
    return out;
  }
  std::uint8_t seenAttribute(int x, int y) const { return seenCell(x, y)[1]; }
  const ScreenState& seenState() const { return keys_->seen().state; }

  // Fills the screen with a pattern that shows whether cells were restored.
  void fillPattern() {
    for (int y = 0; y < kScreenRows; ++y) {
      for (int x = 0; x < kScreenColumns; ++x) {
        std::uint8_t cell[2] = {static_cast<std::uint8_t>('a' + (x + y) % 26),
                                static_cast<std::uint8_t>((x * 7 + y) & 0x7F)};
        screen_.writeCells(x, y, x, y, cell);
      }
    }
  }

  MemoryScreen screen_;
  std::unique_ptr<WatchingKeyboard> keys_;

 private:
  const std::uint8_t* seenCell(int x, int y) const {
    return &keys_->seen().cells[static_cast<std::size_t>((y * kScreenColumns + x) * 2)];
  }
};

// Key codes as plain characters, for scripts: keysOf("abc").
inline std::vector<int> keysOf(const std::string& text) {
  std::vector<int> keys;
  for (char c : text)
    keys.push_back(static_cast<unsigned char>(c));
  return keys;
}

// Concatenates key lists.
inline std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
