/*
 * Draws a numbered menu on the desktop and runs the item the user picks. run() sets the first item
 * current, paints everything, then reads keys. Up and Down redraw only the two lines that change.
 * Running an item repaints the desktop, frame and all lines afterwards, because the item may have
 * drawn over them. Items are held as pointers and dispatched through their virtual run().
 */
#include "kstio/menu.h"

#include "kstio/keyboard.h"
#include "kstio/screen.h"

namespace {

constexpr int kHighlightForeground = 15;  // white
constexpr int kHighlightBackground = 7;   // on light grey

}  // namespace

Menu::Menu(int left, int top, int width, int foreground, int background)
    : left_(left), top_(top), width_(width), foreground_(foreground), background_(background) {
  frame_.setColours(foreground, background);
}

Menu::~Menu() {
  items_.clear();
}

void Menu::paint() {
  Screen& out = screen();
  out.drawDesktop(nullptr);
  const int count = static_cast<int>(items_.size());
  // The frame is count + 4 rows high: border, blank, items, blank, border. Example: two items at
  // top 5 give a bottom border on row 10.
  frame_.setGeometry(left_, top_, left_ + width_ - 1, top_ + count + 3);
  frame_.draw();
  out.setCursorShape(cursor::kHidden);
  out.setForeground(foreground_);
  out.setBackground(background_);
  for (int k = 1; k <= count; ++k)
    writeLine(k, k == current_);
}

void Menu::writeLine(int k, bool highlighted) {
  Screen& out = screen();
  out.setCursor(left_ + 2, top_ + 1 + k);
  if (highlighted) {
    out.setForeground(kHighlightForeground);
    out.setBackground(kHighlightBackground);
  }
  // The number is a single character '0' + k, and only digits 1 to 9 select items directly.
  std::string line(1, static_cast<char>('0' + k));
  line += ". ";
  line += items_[k - 1]->label();
  // Only the text is highlighted; the rest of the line keeps its old colours.
  out.writeString(line);
  out.setForeground(foreground_);
  out.setBackground(background_);
}

void Menu::runCurrent() {
  items_[current_ - 1]->run();
  paint();
}

int Menu::run() {
  KeyHint hint("Enter Select  Esc Exit");
  const int count = static_cast<int>(items_.size());
  current_ = count > 0 ? 1 : 0;
  paint();
  for (;;) {
    int code = waitKey();
    if (code == key::kEscape)
      return key::kEscape;
    // With no items only Escape does anything, and current_ stays 0.
    if (count == 0)
      continue;
    if (code >= '1' && code <= '9') {
      int k = code - '0';
      if (k <= count) {
        current_ = k;
        runCurrent();
      }
    } else if (code == key::kEnter) {
      runCurrent();
    } else if (code == key::kUp || code == key::kDown) {
      writeLine(current_, false);
      if (code == key::kUp) {
        // Moves wrap around: Up from item 1 of 4 goes to item 4, and Down from item 4 goes to item
        // 1.
        current_ = current_ == 1 ? count : current_ - 1;
      } else {
        current_ = current_ == count ? 1 : current_ + 1;
      }
      writeLine(current_, true);
    }
  }
}
