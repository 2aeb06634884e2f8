// database_handle.h: what the table layer keeps per open table (private to
// datfield.cpp and data_field.cpp).
#pragma once

#include <shapefil.h>

#include "kstbase/datfield.h"

struct Database::Handle {
  DBFHandle dbf = nullptr;
  bool changed = false;  // this run wrote to the table: stamp the date on close
};
