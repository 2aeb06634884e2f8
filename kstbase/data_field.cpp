// DataField: one field of the current record, read and written as the raw
// fixed-width bytes of the record (the engine's string readers trim, which
// would take the trim modes away from this layer).
#include "kstbase/data_field.h"

#include <shapefil.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kstbase/check.h"
#include "kstbase/database.h"
#include "kstbase/database_handle.h"
#include "kstbase/text.h"

namespace {

DBFHandle engineOf(const Database* table) {
  // Every accessor passes through here, so a null or closed table raises AssertionFailure.
  KST_CHECK(table != nullptr && table->isOpen());
  return table->handle()->dbf;
}

}  // namespace

char DataField::type() const {
  return static_cast<char>(DBFGetNativeFieldType(engineOf(table_), fieldIndex_));
}

int DataField::width() const {
  return engineOf(table_)->panFieldSize[fieldIndex_];
}

int DataField::offset() const {
  return engineOf(table_)->panFieldOffset[fieldIndex_];
}

int DataField::decimals() const {
  return engineOf(table_)->panFieldDecimals[fieldIndex_];
}

void DataField::getText(std::string& destination, int trimMode) const {
  DBFHandle dbf = engineOf(table_);
  int length = dbf->panFieldSize[fieldIndex_];
  const char* record = table_->recordBytes();
  // With no current record the field reads as blanks of its full width.
  std::string raw = record == nullptr ? std::string(static_cast<std::size_t>(length), ' ')
                                      : std::string(record + dbf->panFieldOffset[fieldIndex_],
                                                    static_cast<std::size_t>(length));
  // A date stored as "19980714" comes out as "07/14/98", with no trimming.
  if (type() == 'D' && raw.size() >= 8) {
    destination = raw.substr(4, 2) + "/" + raw.substr(6, 2) + "/" + raw.substr(2, 2);
    return;
  }
  destination = text::trimmed(raw, trimMode);
}

std::string DataField::text(int trimMode) const {
  std::string out;
  getText(out, trimMode);
  return out;
}

void DataField::setText(const char* value) {
  if (value == nullptr)
    throw SystemError("Tried to assign a NULL pointer to DataField");
  DBFHandle dbf = engineOf(table_);
  KST_CHECK(!table_->eof());
  std::string stored(value);
  // "07/14/98" is stored as "19" + "98" + "07" + "14" = "19980714"; the century is always 19.
  if (type() == 'D' && stored.size() >= 8 && (stored[2] == '/' || stored[2] == '-')) {
    // MM/DD/YY becomes 19YYMMDD.
    stored = "19" + stored.substr(6, 2) + stored.substr(0, 2) + stored.substr(3, 2);
  }
  std::size_t width = static_cast<std::size_t>(dbf->panFieldSize[fieldIndex_]);
  // For a width of 5, "ABCDEFG" becomes "ABCDE" and "AB" becomes "AB   ".
  stored.resize(std::min(stored.size(), width));
  stored.resize(width, ' ');
  // The engine copies at most the width and pads with blanks.
  DBFWriteAttributeDirectly(dbf, table_->recordNumber() - 1, fieldIndex_, stored.data());
  table_->markChanged();
}

char DataField::operator[](int i) const {
  // A negative i passes the check and reads as a blank.
  KST_CHECK_AT(i < len(), "datfield", 50);
  const char* record = table_->recordBytes();
  if (record == nullptr || i < 0)
    return ' ';
  return record[engineOf(table_)->panFieldOffset[fieldIndex_] + i];
}

void DataField::storeNumber(double value, int width, int decimals) {
  int fieldWidth = this->width();
  if (width < 0)
    width = fieldWidth;
  if (decimals < 0)
    decimals = this->decimals();
  char formatted[512];
  // A negative width or decimals falls back to the field's. With width 6 and 2 decimals, 3.14159
  // gives "  3.14", while 12345.6 gives "12345.60", which is 8 characters and too wide, so the
  // field gets "******".
  int length = std::snprintf(formatted, sizeof formatted, "%*.*f", width, decimals, value);
  std::string stored = (length < 0 || length > width)
                           ? std::string(static_cast<std::size_t>(width), '*')
                           : std::string(formatted, static_cast<std::size_t>(length));
  // A number narrower than the field is right-aligned in it.
  if (static_cast<int>(stored.size()) < fieldWidth) {
    // With an 8-wide field and width 4, "3.14" is stored as "    3.14".
    stored.insert(0, static_cast<std::size_t>(fieldWidth) - stored.size(), ' ');
  }
  setText(stored);
}

double DataField::number() const {
  // Reads from the both-ends trimmed text. Blank or non-numeric text gives 0, because strtod
  // returns 0 when it converts nothing.
  return std::strtod(text(kBoth).c_str(), nullptr);
}
