// table_form: a Form over the current record of an open table.
//
// Each field of the form is bound to a table field through a FieldBinding,
// which holds the value the editor edits. The kind follows the field's type:
//
//   type               value        load                            store         editor
//   L                  flag         first character Y or T (any     "Y" or "N"    LogicalField
//                                   case)
//   N, decimals > 0    double       the field's number              width, decimals  DecimalField
//   N                  int32        the field's number as integer   width         IntegerField
//   any other          text         the text, trailing blanks cut   the text      TextField
//
// Bindings load when their field is added; nothing reaches the table until
// storeAll. The table stays the caller's, open and untouched.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kstbase/database.h"
#include "kstio/form.h"

class FieldBinding {
 public:
  explicit FieldBinding(const DataField& field) : field_(field) {}
  virtual ~FieldBinding() = default;
  // Table field -> value.
  virtual void load() = 0;
  // Value -> table field of the current record.
  virtual void store() = 0;
  // An editor for the value.
  virtual std::unique_ptr<EntryField> makeEditor() = 0;

 protected:
  DataField field_;
};

class TableForm : public Form {
 public:
  // table: not owned.
  TableForm(Database& table, int valueForeground, int valueBackground);
  ~TableForm() override;

  // Binds the table field `name` and adds its field with `label` at (column,
  // row). Raises "Attempt to access invalid database." on a closed table and
  // name + ": Invalid Field." for a field the table lacks; nothing is added then.
  FormField& addFormField(const std::string& name, const std::string& label, int column, int row);
  // Every binding stores its value into the current record, in the order added.
  void storeAll();

 private:
  Database& table_;  // not owned
  std::vector<std::unique_ptr<FieldBinding>> bindings_;
};
