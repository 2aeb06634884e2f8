/*
 * Builds small dBASE tables for tests through Database. All fields are added before create(), then
 * each row is appended and filled field by field with setText.
 */
#include "tests/support/dbf_builder.h"

#include "kstbase/database.h"

void writeTable(const std::string& path, const std::vector<FieldSpec>& fields,
                const std::vector<std::vector<std::string>>& rows) {
  EngineContext context;
  Database table(path, context);
  for (const FieldSpec& f : fields)
    table.addField(f.name, f.type, f.width, f.decimals);
  table.create();
  for (const auto& row : rows) {
    table.append();
    // Bounded by both sizes: a short row leaves its last fields unset, and extra texts in a long
    // row are ignored.
    for (std::size_t i = 0; i < fields.size() && i < row.size(); ++i) {
      table.field(fields[i].name).setText(row[i]);
    }
  }
  table.close();
}

void writeListing(const std::string& path, const std::vector<std::vector<std::string>>& rows) {
  writeTable(path, {{"ENTRYTYPE", 'C', 2}, {"DOSNAME", 'C', 12}, {"DESCRIPTIO", 'C', 45}}, rows);
}
