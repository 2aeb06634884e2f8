/*
 * Binds table fields to form editors. bindingFor picks a binding kind from the field's type and
 * decimals; addFormField builds it from a copy of the table's field, loads its value from the
 * current record, builds the editor from that value and keeps the binding; storeAll later writes
 * every value back.
 */
#include "kstio/table_form.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kstbase/system_error.h"
#include "kstbase/text.h"
#include "kstio/decimal_field.h"

namespace {

class LogicalBinding : public FieldBinding {
 public:
  using FieldBinding::FieldBinding;
  void load() override {
    // A zero-width field reads as a blank, giving false; "t" or "Yes" give true, anything else
    // false.
    char first = text::upper(field_.width() > 0 ? field_[0] : ' ');
    value_ = first == 'Y' || first == 'T';
  }
  void store() override { field_.setText(value_ ? "Y" : "N"); }
  std::unique_ptr<EntryField> makeEditor() override {
    return std::make_unique<LogicalField>(value_);
  }

 private:
  bool value_ = false;
};

class DecimalBinding : public FieldBinding {
 public:
  using FieldBinding::FieldBinding;
  void load() override { value_ = field_.number(); }
  void store() override { field_.storeNumber(value_, field_.width(), field_.decimals()); }
  std::unique_ptr<EntryField> makeEditor() override {
    return std::make_unique<DecimalField>(value_, field_.width(), field_.decimals());
  }

 private:
  double value_ = 0;
};

class IntegerBinding : public FieldBinding {
 public:
  using FieldBinding::FieldBinding;
  void load() override {
    double number = field_.number();
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // NaN becomes 0, and numbers beyond int32 are clamped before the cast: 3e10 gives 2147483647,
    // and -7.9 gives -7 since the cast cuts toward zero.
    value_ = std::isnan(number) ? 0 : static_cast<std::int32_t>(std::clamp(number, low, high));
  }
  // Stored with no decimals, to the field's own width.
  void store() override { field_.storeNumber(value_, field_.width(), 0); }
  std::unique_ptr<EntryField> makeEditor() override {
    return std::make_unique<IntegerField>(value_, field_.width());
  }

 private:
  std::int32_t value_ = 0;
};

class TextBinding : public FieldBinding {
 public:
  using FieldBinding::FieldBinding;
  void load() override { field_.getText(value_, DataField::kTrailing); }
  void store() override { field_.setText(value_); }
  std::unique_ptr<EntryField> makeEditor() override {
    return std::make_unique<TextField>(value_, field_.width());
  }

 private:
  std::string value_;
};

std::unique_ptr<FieldBinding> bindingFor(const DataField& field) {
  switch (field.type()) {
    case 'L':
      return std::make_unique<LogicalBinding>(field);
    // A numeric field with decimals 2 gets a DecimalBinding; with decimals 0, an IntegerBinding.
    case 'N':
      if (field.decimals() > 0)
        return std::make_unique<DecimalBinding>(field);
      return std::make_unique<IntegerBinding>(field);
    // Every type other than L and N is edited as text.
    default:
      return std::make_unique<TextBinding>(field);
  }
}

}  // namespace

TableForm::TableForm(Database& table, int valueForeground, int valueBackground)
    : Form(valueForeground, valueBackground), table_(table) {}

TableForm::~TableForm() = default;

FormField& TableForm::addFormField(const std::string& name, const std::string& label, int column,
                                   int row) {
  // Checked before the field is looked up, so a closed table raises this message and no binding is
  // made.
  if (!table_.isOpen())
    throw SystemError("Attempt to access invalid database.");
  std::unique_ptr<FieldBinding> binding = bindingFor(table_.field(name));
  // Loaded before the editor is made, so the editor starts from the current record's value.
  binding->load();
  std::unique_ptr<EntryField> editor = binding->makeEditor();
  bindings_.push_back(std::move(binding));
  return addField(std::move(editor), label, column, row);
}

void TableForm::storeAll() {
  // Values reach the record only here; nothing is written while the form is edited.
  for (auto& binding : bindings_)
    binding->store();
}
