// listing_table: the host's table of one directory listing, as the indexer
// reads it. One record per line of the listing:
//
//   ENTRYTYPE   C, 2 or wider   type code; its first two characters count
//   DOSNAME     C               the file name of a file entry
//   DESCRIPTIO  C               one line of description
//
// Fields are read as the raw fixed-width bytes of the current record, without
// a copy. Each field is looked up by name the first time a record needs it, so
// a table lacking a field fails exactly where that field is first wanted (with
// the table layer's "<name>: Invalid Field."). An ENTRYTYPE narrower than two
// characters is refused when it is bound, before any of its bytes is read; a
// record whose bytes cannot be loaded ends the run with "<file> cannot be read.".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kstbase/database.h"

class ListingTable {
 public:
  ListingTable(const std::string& fileName, EngineContext& context);
  ~ListingTable();

  const std::string& fileName() const { return table_.fileName(); }
  void open() { table_.open(); }
  void close() { table_.close(); }
  bool eof() const { return table_.eof(); }
  void skip() { table_.skip(1); }
  std::int32_t recordNumber() const { return table_.recordNumber(); }

  // Character 0 or 1 of the current record's ENTRYTYPE.
  char entryType(int i);
  // DOSNAME with blanks trimmed from both ends.
  std::string_view dosName();
  // DESCRIPTIO as stored, blanks and all.
  std::string_view description();

 private:
  // Where one field lies in the record bytes; bound on first use.
  struct Slot {
    const char* name;
    int offset = -1;
    int width = 0;
  };

  void bind(Slot& slot);
  std::string_view bytes(Slot& slot);

  Database table_;
  Slot entryType_{"ENTRYTYPE"};
  Slot dosName_{"DOSNAME"};
  Slot description_{"DESCRIPTIO"};
};
