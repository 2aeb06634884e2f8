// dbf_builder: writes small dBASE tables for tests through the table layer.
#pragma once

#include <string>
#include <vector>

struct FieldSpec {
  std::string name;
  char type;
  int width;
  int decimals = 0;
};

// Creates the table at `path` (a DOS path, used as given) with the fields and
// one record per row; each row holds one text per field, stored with setText.
void writeTable(const std::string& path, const std::vector<FieldSpec>& fields,
                const std::vector<std::vector<std::string>>& rows);

// A listing table: ENTRYTYPE C(2), DOSNAME C(12), DESCRIPTIO C(45).
void writeListing(const std::string& path, const std::vector<std::vector<std::string>>& rows);
