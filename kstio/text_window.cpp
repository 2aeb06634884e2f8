/*
 * Draws text in a screen rectangle as if it were a small terminal, keeping its own write position
 * in column_ and row_ relative to the area. Drawing methods bracket their screen calls with
 * begin() and end(), which share saved_ to save and restore the caller's screen state. write()
 * turns tabs, carriage returns and line feeds into calls to writeRaw() and newLine(); writeRaw()
 * wraps at the right edge and newLine() scrolls on the bottom row. FramedTextWindow keeps a Frame
 * one cell outside the area in the same colours.
 */
#include "kstio/text_window.h"

#include <algorithm>
#include <string>

#include "kstbase/text.h"
#include "kstio/keyboard.h"

TextWindow::TextWindow(int left, int top, int right, int bottom)
    : left_(left), top_(top), right_(right), bottom_(bottom) {}

TextWindow::~TextWindow() = default;

void TextWindow::setColours(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
}

void TextWindow::begin() {
  Screen& out = screen();
  out.saveState(saved_);
  out.setForeground(foreground_);
  out.setBackground(background_);
}

void TextWindow::end() {
  screen().restoreState(saved_);
}

void TextWindow::newLine() {
  // On the bottom row the area scrolls one line instead, filled with attribute foreground + 16 ×
  // background: yellow 14 on blue 1 gives 30.
  if (top_ + row_ < bottom_) {
    ++row_;
  } else {
    screen().scrollUp(left_, top_, right_, bottom_, 1,
                      static_cast<std::uint8_t>(foreground_ + 16 * background_));
  }
  column_ = 0;
}

void TextWindow::clear() {
  begin();
  screen().clearRegion(left_, top_, right_, bottom_);
  column_ = 0;
  row_ = 0;
  end();
}

void TextWindow::writeRaw(std::string_view text) {
  // An area whose right edge lies left of its left edge has no column to write in.
  if (right_ < left_)
    return;
  begin();
  Screen& out = screen();
  for (;;) {
    // Columns left on the row: left 10, right 19, column 4 gives 19 − 14 + 1 = 6. A text of
    // exactly 6 fills them, starts a new line and loops once more with nothing, leaving column 0.
    const std::size_t room = static_cast<std::size_t>(std::max(0, right_ - (left_ + column_) + 1));
    out.setCursor(left_ + column_, top_ + row_);
    if (text.size() >= room) {
      out.writeText(text.data(), room);
      text.remove_prefix(room);
      newLine();
      continue;
    }
    out.writeText(text.data(), text.size());
    column_ += static_cast<int>(text.size());
    break;
  }
  end();
}

void TextWindow::write(std::string_view given) {
  std::string text(given);
  const int startColumn = column_;
  // Tab stops count from the call's start column plus the tab's index in the text: start 3, tab at
  // index 2 gives 8 − 5 % 8 = 3 blanks, reaching column 8.
  for (std::size_t i = text.find('\t'); i != std::string::npos; i = text.find('\t', i)) {
    std::size_t blanks = 8 - (static_cast<std::size_t>(startColumn) + i) % 8;
    text.replace(i, 1, blanks, ' ');
  }
  std::erase(text, '\r');
  std::string_view rest(text);
  // Each line feed writes the text before it, then starts a new line; the text after the last one
  // is written without a new line.
  for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    writeRaw(rest.substr(0, end));
    newLine();
    rest.remove_prefix(end + 1);
  }
  writeRaw(rest);
}

int TextWindow::readKey(std::unique_ptr<KeyPrompt> prompt) {
  begin();
  Screen& out = screen();
  out.setCursor(left_ + column_, top_ + row_);
  out.setCursorShape(cursor::kNormal);
  const int code = prompt->run(keyboard());
  prompt.reset();
  // The echo happens only when the cursor is still at the write position after the prompt ran, so
  // it lands where the key was asked.
  if (code > 0 && code < 128 && text::isAsciiAlnum(static_cast<char>(code)) &&
      out.cursorColumn() == left_ + column_) {
    const char echo = static_cast<char>(code);
    out.writeText(&echo, 1);
  }
  end();
  return code;
}

FramedTextWindow::FramedTextWindow(int left, int top, int right, int bottom)
    : TextWindow(left, top, right, bottom), frame_(left - 1, top - 1, right + 1, bottom + 1) {
  frame_.setColours(foreground_, background_);
}

FramedTextWindow::~FramedTextWindow() = default;

// Not virtual: called through a TextWindow reference, only the text area's colours change, not the
// frame's.
void FramedTextWindow::setColours(int foreground, int background) {
  TextWindow::setColours(foreground, background);
  frame_.setColours(foreground, background);
}

bool askYesNo(TextWindow& window, std::string_view question) {
  KeyHint hint("Y Yes  N No");
  window.newLine();
  window.write(question);
  // Any key other than Y, N, y or n is ignored by the prompt.
  int key = window.readKey(std::make_unique<KeyPrompt>("YNyn"));
  return key == 'Y' || key == 'y';
}
