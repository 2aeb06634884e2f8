// data_field: DataField, one field of the current record of an open table
// (database.h). Its errors and the table naming rule are listed there. The
// system names this table layer's module "datfield": its field-index check
// reports that name.
#pragma once

#include <string>

class Database;

// Accessor for one field of the current record of an open table; bound by
// Database::field, valid until the next field() call on the same Database.
class DataField {
 public:
  enum Trim { kNone = 0, kLeading = 1, kTrailing = 2, kBoth = 3 };

  bool bound() const { return fieldIndex_ >= 0; }
  char type() const;  // type letter: 'C', 'N', 'D', 'L', ...
  int width() const;
  int len() const { return width(); }
  int decimals() const;
  // Where the field's bytes start in Database::recordBytes() (the deletion
  // flag is byte 0), for readers that take the raw fixed-width bytes.
  int offset() const;

  // The full stored text with blanks trimmed by `trimMode`; a "D" field becomes
  // MM/DD/YY (the trim mode is then not used).
  void getText(std::string& destination, int trimMode) const;
  std::string text(int trimMode = kBoth) const;

  // Stores text cut or blank-padded to the width; "MM/DD/YY" (or with "-")
  // into a "D" field becomes 19YYMMDD. A null text raises SystemError.
  void setText(const char* value);
  void setText(const std::string& value) { setText(value.c_str()); }

  // The i-th stored character; i < width() is checked ("i < len()", datfield, line 50).
  char operator[](int i) const;

  // Numeric store and read; width/decimals default to the field's own (-1).
  void storeNumber(double value, int width = -1, int decimals = -1);
  double number() const;

 private:
  friend class Database;
  Database* table_ = nullptr;  // not owned
  int fieldIndex_ = -1;
};
