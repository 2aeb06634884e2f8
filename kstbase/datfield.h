// datfield: the record and field layer over the xBase (dBASE .DBF) table engine.
//
// Every table of the system (the control table and the host's tables) is
// reached through Database and DataField. The engine is shapelib; this layer
// adds the naming rule for table files, its checks, the trim modes, the date
// conversion and the exact error messages (all raised as SystemError):
//
//   field on a closed table            "Attempt to access invalid database."
//   field the table lacks              <name as written> + ": Invalid Field."
//   open with an empty file name       "Attempt to open a database without initializing filename."
//   the engine cannot open the file    <file name> + " cannot be opened."
//   create without definitions         "No database structure has been created."
//   the engine cannot create the file  <file name> + " cannot be created."
//   the engine cannot close the table  <file name> + " cannot be closed."
//   setText with a null text           "Tried to assign a NULL pointer to DataField"
//
// File names are DOS paths (dos_path.h). Ownership: the EngineContext tracks
// every open table and closes what is still open when it is destroyed; a
// Database does not close itself on destruction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kstbase/system_error.h"

class EngineContext;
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

class Database {
 public:
  // Applies the naming rule: the name up to its first blank; ".DBF" appended
  // when the last path component has no dot. Does not open.
  Database(const std::string& fileName, EngineContext& context);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::string& fileName() const { return fileName_; }
  bool isOpen() const { return handle_ != nullptr; }

  void open();   // opens when closed; in any case the first record becomes current
  void close();  // closing a closed table does nothing
  void addField(const std::string& name, char type, int width, int decimals);
  void create();  // from the pending definitions; the new table is open
  DataField& field(const std::string& name);

  // Record navigation; records are numbered from 1 in table order.
  void first();
  void go(std::int32_t record);
  void skip(std::int32_t count = 1);
  bool eof() const;
  std::int32_t recordNumber() const;
  std::int32_t recordCount() const;
  void append();  // a blank record, made current

  // The raw bytes of the current record (deletion flag first); for DataField.
  // nullptr without a table or at its end; a record that cannot be read raises
  // SystemError "<file> cannot be read.".
  const char* recordBytes() const;
  void markChanged();

  struct Handle;  // the engine's handle of an open table (database_handle.h)
  Handle* handle() const { return handle_; }

 private:
  friend class DataField;
  friend class EngineContext;
  struct FieldDefinition {
    std::string name;
    char type;
    int width;
    int decimals;
  };

  std::string fileName_;
  Handle* handle_ = nullptr;  // owned by the EngineContext's list of open tables
  std::int32_t record_ = 0;   // current record number, 1-based; count + 1 at end of file
  DataField current_;
  std::unique_ptr<std::vector<FieldDefinition>> definitions_;
  EngineContext& context_;
};

// The single engine context of the program: opens and creates tables through
// the engine with this layer's file hooks, and closes every table still open
// when it is destroyed.
class EngineContext {
 public:
  EngineContext();
  ~EngineContext();
  EngineContext(const EngineContext&) = delete;
  EngineContext& operator=(const EngineContext&) = delete;

  // Closes every open table (the error path of the program included).
  void closeAll();

 private:
  friend class Database;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
