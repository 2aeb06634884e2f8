// decimal_field: DecimalField, the entry field for a number with a fixed count
// of decimals (entry_field.h lists the keys every field shares).
#pragma once

#include <cstddef>
#include <string>

#include "kstio/entry_field.h"

// The edit text always holds one point and exactly `decimals` digits after it.
// Digits after the point overwrite; at the point they go in before it; the
// integer part holds at most width - decimals - 1 characters; "-" only first;
// "." jumps behind the point; Backspace/Del on a decimal shift the later
// decimals left and append a zero; Ctrl-Y does nothing.
class DecimalField : public EntryField {
 public:
  DecimalField(double& value, int width, int decimals);
  void load() override;
  void insertChar(int character, Keyboard& keyboard) override;
  void editKey(Keyboard& keyboard) override;

 protected:
  bool startsNewValue(int code) const override;
  void startNewValue() override;
  // The value parsed, and the text shown again in the value's own format.
  void store() override;

 private:
  std::size_t point() const { return text_.find('.'); }
  // The empty value: the point and `decimals` zeros.
  std::string emptyText() const;
  // Shows the whole field again, padded to its width, and places the cursor.
  void redraw();

  int decimals_;
};
