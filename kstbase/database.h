// database: the record and field layer over the xBase (dBASE .DBF) table engine.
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

#include "kstbase/data_field.h"
#include "kstbase/engine_context.h"
#include "kstbase/system_error.h"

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
