/*
 * Runs labelled editors as one form: each field draws and edits itself in place under saved screen
 * state, and Form::run edits one field at a time, choosing the next from the exit key and the
 * validation hook's answer.
 */
#include "kstio/form.h"

#include "kstio/keyboard.h"

namespace {

constexpr int kMoveKeys[] = {key::kPgUp, key::kUp, key::kPgDn, key::kDown};

// The form's move keys are exit keys of the keyboard while it runs.
class MoveKeysAsExitKeys {
 public:
  // Removed again by the destructor, so the move keys stop ending edits on every return from
  // Form::run.
  MoveKeysAsExitKeys() {
    for (int code : kMoveKeys)
      keyboard().addExitKey(code);
  }
  ~MoveKeysAsExitKeys() {
    for (int code : kMoveKeys)
      keyboard().removeExitKey(code);
  }
};

}  // namespace

FormField::FormField(int column, int row, const std::string& label, int valueForeground,
                     int valueBackground, std::unique_ptr<EntryField> editor)
    : column_(column),
      row_(row),
      label_(label + " "),
      valueForeground_(valueForeground),
      valueBackground_(valueBackground),
      editor_(std::move(editor)) {}

void FormField::prepareValueArea() {
  // A negative foreground keeps the current colours and leaves the old cells of the value area as
  // they were.
  if (valueForeground_ < 0)
    return;
  Screen& out = screen();
  out.setForeground(valueForeground_);
  out.setBackground(valueBackground_);
  out.setCursor(valueColumn(), row_);
  out.writeString(std::string(static_cast<std::size_t>(editor_->maximumLength()), ' '));
}

void FormField::draw() {
  Screen& out = screen();
  out.setCursor(column_, row_);
  out.writeString(label_);
  // Saved after the label, so the label stays in the current colours and the restore undoes the
  // value colours.
  out.saveState(saved_);
  prepareValueArea();
  out.setCursor(valueColumn(), row_);
  editor_->load();
  out.writeString(editor_->text());
  out.restoreState(saved_);
}

int FormField::edit() {
  Screen& out = screen();
  out.saveState(saved_);
  prepareValueArea();
  out.setCursor(valueColumn(), row_);
  editor_->run(keyboard());
  out.restoreState(saved_);
  return editor_->lastKey();
}

Form::Form(int valueForeground, int valueBackground)
    : valueForeground_(valueForeground), valueBackground_(valueBackground) {}

Form::~Form() = default;

FormField& Form::addField(std::unique_ptr<EntryField> editor, const std::string& label, int column,
                          int row) {
  fields_.push_back(std::make_unique<FormField>(column, row, label, valueForeground_,
                                                valueBackground_, std::move(editor)));
  return *fields_.back();
}

int Form::run(FormField* start) {
  if (fields_.empty())
    return 0;
  for (auto& field : fields_)
    field->draw();
  MoveKeysAsExitKeys moveKeys;
  current_ = 0;
  // A start that is not one of these fields leaves the first field current.
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].get() == start)
      current_ = i;
  }
  const std::size_t count = fields_.size();
  for (;;) {
    FormField& field = *fields_[current_];
    const int code = field.edit();
    if (code == key::kUp || code == key::kPgUp) {
      // A hook answering true keeps the field; otherwise the move wraps: with three fields, 0 goes
      // to (0 + 3 − 1) % 3 = 2.
      if (!field.editor().validate())
        current_ = (current_ + count - 1) % count;
    } else if (code == key::kDown || code == key::kPgDn) {
      if (!field.editor().validate())
        current_ = (current_ + 1) % count;
    } else if (code == key::kEnter) {
      if (field.editor().validate())
        continue;
      if (current_ + 1 == count)
        return key::kEnter;
      ++current_;
      // Only Enter starts the next field at its first cell; Up and Down keep that field's earlier
      // cursor position.
      fields_[current_]->editor().setCursorPosition(0);
    } else {
      return code;
    }
  }
}
