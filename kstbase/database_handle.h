// database_handle: what the table layer keeps per open table, and the engine
// context's list of them (private to the table layer: database.cpp,
// data_field.cpp, engine_context.cpp).
#pragma once

#include <shapefil.h>

#include <mutex>
#include <set>

#include "kstbase/database.h"

struct Database::Handle {
  DBFHandle dbf = nullptr;
  bool changed = false;  // this run wrote to the table: stamp the date on close
};

struct EngineContext::Impl {
  std::mutex lock;                   // tables are opened and closed on several threads
  std::set<Database::Handle*> open;  // owned: closed and deleted by closeAll
};
