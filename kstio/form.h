// form: labelled entry fields edited together.
//
//   label text␣[value area.....]     the value area starts right after the
//                                    label (which ends in one blank) and is
//                                    the editor's maximum length wide
//
// Keys:    Enter        next field; on the last field the form ends (13)
//          Up/PgUp      previous field, from the first to the last
//          Down/PgDn    next field, from the last to the first
//          Escape       ends the form at once (any other exit key likewise)
// A field whose validation hook answers true is edited again instead of
// being left (not on Escape). Up, PgUp, Down and PgDn are exit keys of the
// keyboard while the form runs.
// Colours: labels in the current colours; value areas in the form's value
//          colours (a negative value foreground keeps the current colours).
//
// The form owns its fields and their editors.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kstio/entry_field.h"
#include "kstio/screen.h"

class FormField {
 public:
  FormField(int column, int row, const std::string& label, int valueForeground, int valueBackground,
            std::unique_ptr<EntryField> editor);

  // The label, then the value area with the editor's text.
  void draw();
  // Runs the editor in the value area with the process-wide keyboard; returns
  // the key that ended it. The screen state is as before afterwards.
  int edit();

  EntryField& editor() { return *editor_; }
  const std::string& label() const { return label_; }
  int valueColumn() const { return column_ + static_cast<int>(label_.size()); }
  int row() const { return row_; }

 private:
  // Value colours and a blank value area, when the form has value colours.
  void prepareValueArea();

  int column_, row_;
  std::string label_;
  int valueForeground_;
  int valueBackground_;
  ScreenState saved_;
  std::unique_ptr<EntryField> editor_;
};

class Form {
 public:
  Form(int valueForeground, int valueBackground);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Appends a field labelled `label` + one blank at (column, row).
  FormField& addField(std::unique_ptr<EntryField> editor, const std::string& label, int column,
                      int row);
  // Edits the fields from `start` (or the first) and returns the key that
  // ended the form: 13, or an exit key (Escape). 0 at once without fields.
  int run(FormField* start = nullptr);

  std::size_t fieldCount() const { return fields_.size(); }
  FormField& field(std::size_t index) { return *fields_[index]; }

 private:
  int valueForeground_;
  int valueBackground_;
  std::vector<std::unique_ptr<FormField>> fields_;
  std::size_t current_ = 0;
};
