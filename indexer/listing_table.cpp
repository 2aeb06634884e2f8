/*
 * Reads a listing record's fields as views into the table's record bytes. Each Slot starts unbound
 * with offset -1; the first read binds its offset and width from the table's field of that name,
 * and later records reuse them.
 */
#include "indexer/listing_table.h"

#include "kstbase/system_error.h"

ListingTable::ListingTable(const std::string& fileName, EngineContext& context)
    : table_(fileName, context) {}

ListingTable::~ListingTable() = default;

void ListingTable::bind(Slot& slot) {
  DataField& field = table_.field(slot.name);
  // The width check applies only to the ENTRYTYPE slot, so entryType() can count on two
  // characters.
  if (&slot == &entryType_ && field.width() < 2) {
    throw SystemError(table_.fileName() + ": ENTRYTYPE is narrower than two characters.");
  }
  slot.offset = field.offset();
  slot.width = field.width();
}

std::string_view ListingTable::bytes(Slot& slot) {
  // A negative offset means the slot is not yet bound.
  if (slot.offset < 0)
    bind(slot);
  const char* record = table_.recordBytes();
  if (record == nullptr)
    throw SystemError(table_.fileName() + " cannot be read.");
  return std::string_view(record + slot.offset, static_cast<std::size_t>(slot.width));
}

char ListingTable::entryType(int i) {
  std::string_view type = bytes(entryType_);
  // A position past the field gives a blank; a negative i turns into a huge size_t, so -1 also
  // gives ' '.
  return static_cast<std::size_t>(i) < type.size() ? type[static_cast<std::size_t>(i)] : ' ';
}

std::string_view ListingTable::dosName() {
  std::string_view name = bytes(dosName_);
  // Only spaces are trimmed: "  A.TXT " gives "A.TXT", and an all-blank name gives an empty view.
  while (!name.empty() && name.front() == ' ')
    name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ')
    name.remove_suffix(1);
  return name;
}

std::string_view ListingTable::description() {
  return bytes(description_);
}
