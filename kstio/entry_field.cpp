/*
 * Line editing for form fields bound to a string, int32, double or bool. run drives one edit:
 * beginRun loads the text from the bound value and draws it at the screen's current cursor, and
 * each key then goes to insertChar or editKey until Enter or an exit key. store then writes the
 * text back, and endRun hides the cursor and returns the key that ended the edit. Subclasses
 * override load, store, the accepted characters and the key handling. text_, cursorPosition_, row_
 * and column_ carry the state between these steps.
 */
#include "kstio/entry_field.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "kstbase/check.h"
#include "kstio/screen.h"

// ---- EntryField: the editing shared by all kinds ----

EntryField::EntryField(BoundValue bound, int maximumLength)
    : maximumLength_(maximumLength), bound_(bound) {}

EntryField::~EntryField() = default;

bool EntryField::validate() {
  // With no hook set, the result is false.
  return hook_ ? hook_() : false;
}

bool EntryField::isDone(Keyboard& keyboard) {
  return lastKey_ == key::kEnter || keyboard.isExitKey(lastKey_);
}

template <typename T>
void EntryField::setTypedHook(std::function<bool(T&, EntryField&)> hook) {
  // The hook's type must match the type the field is bound to, or the check fails. An empty
  // function removes the hook.
  KST_CHECK(std::holds_alternative<T*>(bound_));
  if (!hook) {
    hook_ = nullptr;
    return;
  }
  // The wrapper captures this, so the hook gets the bound value and the field as they stand when
  // validate runs.
  hook_ = [this, hook = std::move(hook)] { return hook(bound<T>(), *this); };
}

void EntryField::setHook(std::function<bool(std::string&, EntryField&)> hook) {
  setTypedHook(std::move(hook));
}
void EntryField::setHook(std::function<bool(std::int32_t&, EntryField&)> hook) {
  setTypedHook(std::move(hook));
}
void EntryField::setHook(std::function<bool(double&, EntryField&)> hook) {
  setTypedHook(std::move(hook));
}
void EntryField::setHook(std::function<bool(bool&, EntryField&)> hook) {
  setTypedHook(std::move(hook));
}

void EntryField::placeCursor() {
  screen().setCursor(column_ + cursorPosition_, row_);
}

void EntryField::writeAt(int position, const std::string& text) {
  screen().setCursor(column_ + position, row_);
  screen().writeString(text);
}

int EntryField::readKey(Keyboard& keyboard) {
  lastKey_ = keyboard.getKey(false);
  return lastKey_;
}

void EntryField::beginRun(Keyboard& keyboard) {
  load();
  // The position kept from the last run may lie beyond a shorter new text.
  cursorPosition_ =
      std::clamp(cursorPosition_, 0, std::min(static_cast<int>(text_.size()), maximumLength_ - 1));
  // The field is anchored where the screen cursor stands at the start of the run, and all later
  // drawing is placed relative to column_ and row_.
  column_ = screen().cursorColumn();
  row_ = screen().cursorRow();
  writeAt(0, text_);
  placeCursor();
  showInsertMode(keyboard);
}

void EntryField::showInsertMode(Keyboard& keyboard) {
  screen().setCursorShape(keyboard.insertMode() ? cursor::kBlock : cursor::kNormal);
  screen().setInsertMarker(keyboard.insertMode());
}

void EntryField::wipe() {
  writeAt(0, std::string(text_.size(), ' '));
  text_.clear();
  cursorPosition_ = 0;
  placeCursor();
}

int EntryField::run(Keyboard& keyboard) {
  beginRun(keyboard);
  readKey(keyboard);
  // With type-over on, a first key that starts a value clears the old text; the same key is then
  // handled by the loop below.
  if (keyboard.typeOver() && startsNewValue(lastKey_))
    startNewValue();
  // The key that ends the loop is neither inserted nor edited, and store runs for an exit key as
  // well as for Enter.
  while (!isDone(keyboard)) {
    if (acceptsCharacter(lastKey_)) {
      insertChar(lastKey_, keyboard);
    } else {
      editKey(keyboard);
    }
    readKey(keyboard);
  }
  store();
  return endRun();
}

int EntryField::endRun() {
  screen().setCursorShape(cursor::kHidden);
  screen().setInsertMarker(false);
  return lastKey_;
}

void EntryField::insertChar(int character, Keyboard& keyboard) {
  const std::size_t at = static_cast<std::size_t>(cursorPosition_);
  const char c = static_cast<char>(character);
  // At maximumLength_ nothing more goes in; the last column holds one character.
  if (cursorPosition_ >= maximumLength_)
    return;
  if (at >= text_.size()) {
    text_.push_back(c);
  } else if (keyboard.insertMode()) {
    // In insert mode the text is first cut to one below the maximum, so after the insertion it
    // stays within maximumLength_ and its last character drops off. Example: max 5, "ABCDE", X
    // inserted at 1 gives "AXBCD".
    text_.resize(std::min(text_.size(), static_cast<std::size_t>(maximumLength_ - 1)));
    text_.insert(at, 1, c);
    writeAt(cursorPosition_, text_.substr(at));
    placeCursor();
  } else {
    text_[at] = c;
  }
  writeAt(cursorPosition_, std::string(1, c));
  // At the last column the cursor stays put, so further characters overwrite that column.
  if (cursorPosition_ + 1 >= maximumLength_) {
    placeCursor();
  } else {
    ++cursorPosition_;
  }
}

namespace {

// End: over the blanks at the cursor, then to the next blank (or the end).
int endOfWord(const std::string& text, int position, int maximumLength) {
  // Example: in "ab  cd" from position 2, the blanks are skipped to 4, then the word to 6, and the
  // result is clamped to maximumLength_ - 1.
  std::size_t at = static_cast<std::size_t>(position);
  while (at < text.size() && text[at] == ' ')
    ++at;
  while (at < text.size() && text[at] != ' ')
    ++at;
  return std::min(static_cast<int>(at), maximumLength - 1);
}

}  // namespace

void EntryField::editKey(Keyboard& keyboard) {
  const int length = static_cast<int>(text_.size());
  switch (lastKey_) {
    case key::kBackspace:
      if (cursorPosition_ > 0) {
        --cursorPosition_;
        text_.erase(static_cast<std::size_t>(cursorPosition_), 1);
        // The appended blank erases the character left over on screen after the shift.
        writeAt(cursorPosition_, text_.substr(static_cast<std::size_t>(cursorPosition_)) + " ");
      }
      break;
    case key::kCtrlY:
      text_.clear();
      cursorPosition_ = 0;
      // The whole width is blanked, because the screen may show more than text_ holds.
      writeAt(0, std::string(static_cast<std::size_t>(maximumLength_), ' '));
      break;
    case key::kHome:
      cursorPosition_ = 0;
      break;
    case key::kLeft:
      if (cursorPosition_ > 0)
        --cursorPosition_;
      break;
    case key::kRight:
      // Right stops both at the end of the text and at the last column.
      if (cursorPosition_ < length && cursorPosition_ + 1 < maximumLength_)
        ++cursorPosition_;
      break;
    case key::kEnd:
      cursorPosition_ = endOfWord(text_, cursorPosition_, maximumLength_);
      break;
    case key::kIns:
      keyboard.setInsertMode(!keyboard.insertMode());
      showInsertMode(keyboard);
      break;
    case key::kDel:
      if (cursorPosition_ < length) {
        text_.erase(static_cast<std::size_t>(cursorPosition_), 1);
        writeAt(cursorPosition_, text_.substr(static_cast<std::size_t>(cursorPosition_)) + " ");
      }
      break;
  }
  placeCursor();
}

// ---- TextField ----

TextField::TextField(std::string& value, int maximumLength) : EntryField(&value, maximumLength) {}

void TextField::load() {
  // A value longer than the field is cut to its width.
  text_ = bound<std::string>().substr(0, static_cast<std::size_t>(maximumLength_));
}

void TextField::store() {
  // Trailing blanks are dropped. For an all-blank text npos + 1 wraps to 0, so the result is
  // empty.
  bound<std::string>() = text_.substr(0, text_.find_last_not_of(' ') + 1);
}

// ---- IntegerField ----

std::int32_t parseInteger(const std::string& text) {
  // Accepts leading blanks, an optional sign and then digits, and stops at the first non-digit.
  // Text that is empty or all blank gives 0.
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos)
    return 0;
  bool negative = false;
  if (text[at] == '-' || text[at] == '+')
    negative = text[at++] == '-';
  std::int64_t value = 0;
  // For a negative number the limit is 2147483648, the magnitude of the int32 minimum. The value
  // saturates at the limit, so "99999999999" gives 2147483647 and "-3000000000" gives the minimum.
  const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                      : std::numeric_limits<std::int32_t>::max();
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = std::min(limit, value * 10 + (text[at] - '0'));
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

IntegerField::IntegerField(std::int32_t& value, int maximumLength)
    : EntryField(&value, maximumLength) {}

void IntegerField::load() {
  // to_string keeps a minus sign; the text is then cut to the field's width.
  text_ = std::to_string(bound<std::int32_t>()).substr(0, static_cast<std::size_t>(maximumLength_));
}

bool IntegerField::startsNewValue(int code) const {
  return key::isDigit(code) || code == '-';
}

bool IntegerField::acceptsCharacter(int code) const {
  // "-" is accepted only at the first column.
  return key::isDigit(code) || (code == '-' && cursorPosition_ == 0);
}

void IntegerField::store() {
  bound<std::int32_t>() = parseInteger(text_);
}

// ---- LogicalField ----

LogicalField::LogicalField(bool& value) : EntryField(&value, 1) {}

void LogicalField::load() {
  text_ = bound<bool>() ? "Y" : "N";
}

bool LogicalField::acceptsCharacter(int code) const {
  return code == 'Y' || code == 'y' || code == 'N' || code == 'n';
}

void LogicalField::insertChar(int character, Keyboard& /*keyboard*/) {
  // Any accepted key replaces the single character, and the cursor does not move.
  text_ = character == 'Y' || character == 'y' ? "Y" : "N";
  writeAt(0, text_);
  placeCursor();
}

void LogicalField::store() {
  // Only "Y" stores true.
  bound<bool>() = text_ == "Y";
}
