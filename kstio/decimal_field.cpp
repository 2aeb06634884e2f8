/*
 * Edits a double as text with a fixed number of decimals. load formats the bound value, insertChar
 * and editKey change text_ while keeping one point and the decimal count, redraw repaints the
 * padded field, and store parses text_ back into the value and formats it again. The position of
 * the point is looked up afresh with point() on every key.
 */
#include "kstio/decimal_field.h"

#include <cstdio>
#include <cstdlib>

#include "kstio/screen.h"

namespace {

// %.*f rounds to `decimals` places and prints no point for 0 decimals, so one is appended.
// Example: 3.7 with 0 decimals gives "4.".
std::string formatted(double value, int decimals) {
  char text[400];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string result(text);
  if (result.find('.') == std::string::npos)
    result += '.';
  return result;
}

}  // namespace

DecimalField::DecimalField(double& value, int width, int decimals)
    : EntryField(&value, width), decimals_(decimals) {}

std::string DecimalField::emptyText() const {
  // A negative decimal count is treated as zero, giving just ".".
  return "." + std::string(static_cast<std::size_t>(decimals_ > 0 ? decimals_ : 0), '0');
}

void DecimalField::load() {
  text_ = formatted(bound<double>(), decimals_);
}

void DecimalField::redraw() {
  std::string shown = text_;
  // Padding to the full width blanks out characters left on screen by a longer earlier text.
  if (static_cast<int>(shown.size()) < maximumLength_) {
    shown.resize(static_cast<std::size_t>(maximumLength_), ' ');
  }
  writeAt(0, shown);
  placeCursor();
}

void DecimalField::insertChar(int character, Keyboard& keyboard) {
  const std::size_t at = static_cast<std::size_t>(cursorPosition_);
  std::size_t dot = point();
  // Room for the integer part is the width less the decimals and the point. Example: width 8 with
  // 2 decimals leaves 5 characters, sign included.
  const int integerRoom = maximumLength_ - decimals_ - 1;
  const char c = static_cast<char>(character);
  if (c == '.') {
    // A point is inserted only when the text has none and there is room. The cursor then moves
    // just past the point, kept inside the field.
    if (dot == std::string::npos && static_cast<int>(text_.size()) < maximumLength_) {
      text_.insert(at, 1, '.');
      dot = at;
    }
    if (dot != std::string::npos)
      cursorPosition_ = static_cast<int>(dot) + 1;
    if (cursorPosition_ >= maximumLength_)
      cursorPosition_ = maximumLength_ - 1;
  } else if (c == '-' && at == 0 && !text_.empty() && text_[0] == '-') {
    // A second "-" typed at the start skips over the existing sign instead of adding another.
    cursorPosition_ = 1;
  } else if (key::isDigit(character) || (c == '-' && at == 0)) {
    // Digits after the point overwrite in place, so the decimal count never changes; a digit typed
    // past the last decimal is dropped.
    if (dot != std::string::npos && at > dot) {
      // A decimal place: overwrite, never past the last one.
      if (at >= text_.size())
        return;
      text_[at] = c;
      if (cursorPosition_ + 1 < maximumLength_)
        ++cursorPosition_;
    } else if (dot == std::string::npos || at == dot || keyboard.insertMode()) {
      // Goes in before the point, when the integer part has room.
      if (static_cast<int>(dot == std::string::npos ? text_.size() : dot) >= integerRoom)
        return;
      // Before the point, at the point, or in insert mode, the digit is inserted, but only while
      // the integer part is shorter than integerRoom.
      text_.insert(at, 1, c);
      ++cursorPosition_;
    } else {
      // In overwrite mode, left of the point, the character is replaced in place.
      text_[at] = c;
      ++cursorPosition_;
    }
  }
  redraw();
}

void DecimalField::editKey(Keyboard& keyboard) {
  const std::size_t dot = point();
  const std::size_t length = text_.size();
  auto isDecimal = [dot](std::size_t at) { return dot != std::string::npos && at > dot; };
  switch (lastKey_) {
    case key::kBackspace:
      if (cursorPosition_ > 0) {
        // Backspace moves left first; if the point is at the new position it stays, and only the
        // cursor moves past it.
        std::size_t at = static_cast<std::size_t>(--cursorPosition_);
        if (at != dot) {
          text_.erase(at, 1);
          // Removing a decimal shortens the decimals by one, so a trailing zero restores their
          // count.
          if (isDecimal(at))
            text_.push_back('0');
        }
      }
      break;
    case key::kDel:
      if (static_cast<std::size_t>(cursorPosition_) < length) {
        std::size_t at = static_cast<std::size_t>(cursorPosition_);
        if (at != dot) {
          text_.erase(at, 1);
          if (isDecimal(at))
            text_.push_back('0');
        }
      }
      break;
    // Ctrl-Y is swallowed here so that the base class cannot clear the text and lose the point.
    case key::kCtrlY:
      break;
    default:
      EntryField::editKey(keyboard);
  }
  redraw();
}

bool DecimalField::startsNewValue(int code) const {
  return key::isDigit(code) || code == '-';
}

void DecimalField::startNewValue() {
  wipe();
  text_ = emptyText();
  redraw();
}

void DecimalField::store() {
  double& value = bound<double>();
  // strtod reads the leading number and gives 0 when there is none; the text is then formatted
  // again from the stored value.
  value = std::strtod(text_.c_str(), nullptr);
  text_ = formatted(value, decimals_);
  // redraw leaves the screen cursor at the field's start, and the saved position is then restored
  // for the next run, where beginRun clamps it.
  const int position = cursorPosition_;
  cursorPosition_ = 0;
  redraw();
  cursorPosition_ = position;
}
