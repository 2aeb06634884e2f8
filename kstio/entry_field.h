// entry_field: one-line editors bound to a variable.
//
// A run starts where the screen's cursor is: the field's text is written
// there and edited in place until an exit key (Enter, or a key the keyboard's
// exit-key list names). The bound variable then takes the edited value, on
// every exit key, Escape included: a field has no cancel of its own.
//
// Keys:    characters   insert (insert mode) or overwrite at the cursor; on the
//                       last cell the cursor stays and further characters
//                       replace that cell
//          Backspace    delete left            Del      delete at the cursor
//          Home/End     start / end of word    Left/Right  one cell
//          Ctrl-Y       clear the field        Ins      toggle insert mode
// Type-over: a character typed first replaces the whole value; moving first
//          with the cursor keys edits it.
// Cursor:  block in insert mode, underline otherwise; hidden after the run.
//          While the field runs in insert mode the status line shows "INS"
//          (terminals that cannot change the cursor's shape show that).
//
// Kinds:   TextField (text), IntegerField (digits, "-" first), DecimalField
//          (a point and a fixed number of decimals), LogicalField (Y or N).
// The edit text and the cursor position persist between runs; each run loads
// the text afresh from the bound variable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "kstio/keyboard.h"

class EntryField {
 public:
  // What the field edits (not owned); nothing for a key prompt.
  using BoundValue = std::variant<std::monostate, std::string*, std::int32_t*, double*, bool*>;

  EntryField(BoundValue bound, int maximumLength);
  virtual ~EntryField();
  EntryField(const EntryField&) = delete;
  EntryField& operator=(const EntryField&) = delete;

  // Fills the edit text from the bound value.
  virtual void load() = 0;
  // Edits until an exit key; returns it. The first key starts a new value in
  // type-over when the kind says so (startsNewValue); after that each key is
  // either typed (acceptsCharacter: insertChar) or an editing key (editKey);
  // at the exit key the bound value takes the text (store).
  virtual int run(Keyboard& keyboard);
  // The validation hook's answer (false without a hook); true keeps the user
  // in the field.
  virtual bool validate();
  // Enter, or an exit key of the keyboard.
  virtual bool isDone(Keyboard& keyboard);
  virtual void insertChar(int character, Keyboard& keyboard);
  // Handles the last key when it is not a character to insert.
  virtual void editKey(Keyboard& keyboard);

  // Validation hooks, called with the bound variable (which they may change)
  // and the field. The hook's type must match the field's kind.
  void setHook(std::function<bool(std::string&, EntryField&)> hook);
  void setHook(std::function<bool(std::int32_t&, EntryField&)> hook);
  void setHook(std::function<bool(double&, EntryField&)> hook);
  void setHook(std::function<bool(bool&, EntryField&)> hook);

  int lastKey() const { return lastKey_; }
  const std::string& text() const { return text_; }
  int cursorPosition() const { return cursorPosition_; }
  void setCursorPosition(int position) { cursorPosition_ = position; }
  int maximumLength() const { return maximumLength_; }
  int column() const { return column_; }
  int row() const { return row_; }

 protected:
  // Start of a run: the field's place from the cursor, its text written, the
  // cursor on the edit position in the shape of the insert mode.
  void beginRun(Keyboard& keyboard);
  // Wipes the shown text and empties it (type-over).
  void wipe();
  // The cursor to (column + cursor position, row).
  void placeCursor();
  // Writes `text` from field position `position`.
  void writeAt(int position, const std::string& text);
  int readKey(Keyboard& keyboard);
  // The cursor's shape and the status line's "INS" marker for the insert mode.
  void showInsertMode(Keyboard& keyboard);
  // End of a run: cursor hidden, no insert marker; returns the last key.
  int endRun();

  // Whether `code`, the first key of a run in type-over, replaces the value.
  virtual bool startsNewValue(int code) const { return key::isPrintable(code); }
  // Replaces the value by an empty one (type-over).
  virtual void startNewValue() { wipe(); }
  // Whether `code` is a character to type into the field.
  virtual bool acceptsCharacter(int code) const { return key::isPrintable(code); }
  // The bound variable from the edit text, at the end of a run.
  virtual void store() = 0;

  template <typename T>
  T& bound() {
    return *std::get<T*>(bound_);
  }

  std::function<bool()> hook_;
  int lastKey_ = 0;
  int column_ = 0, row_ = 0;
  int cursorPosition_ = 0;
  int maximumLength_;
  std::string text_;
  BoundValue bound_;

 private:
  template <typename T>
  void setTypedHook(std::function<bool(T&, EntryField&)> hook);
};

class TextField : public EntryField {
 public:
  TextField(std::string& value, int maximumLength);
  void load() override;

 protected:
  void store() override;
};

class IntegerField : public EntryField {
 public:
  IntegerField(std::int32_t& value, int maximumLength);
  void load() override;

 protected:
  bool startsNewValue(int code) const override;
  bool acceptsCharacter(int code) const override;
  void store() override;
};

// Y or N in one cell; y and n are taken as Y and N, other keys ignored.
class LogicalField : public EntryField {
 public:
  explicit LogicalField(bool& value);
  void load() override;
  void insertChar(int character, Keyboard& keyboard) override;
  void editKey(Keyboard& /*keyboard*/) override {}

 protected:
  bool startsNewValue(int) const override { return false; }
  bool acceptsCharacter(int code) const override;
  void store() override;
};

// The integer an edit text stands for: leading blanks skipped, an optional
// sign, digits up to the first non-digit (0 when there are none), held to the
// 32-bit range.
std::int32_t parseInteger(const std::string& text);
