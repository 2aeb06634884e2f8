/*
 * Tests Database, the table layer. It covers how a given name becomes a file name, reading fields
 * from tables written by other software (fixture files under ZAR_FIXTURES_DIR/dbf), walking
 * records to the end, refusing files that are not tables, creating a table and reading it back,
 * and field errors. Each Database works within an EngineContext: it is opened, moved with go or
 * skip, its fields are read, and then it is closed.
 */
#include "kstbase/database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "kstbase/check.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"

namespace {

// ZAR_FIXTURES_DIR comes from the build, so fixture tables are found independent of the current
// directory.
std::string fixture(const std::string& name) {
  return std::string(ZAR_FIXTURES_DIR) + "/dbf/" + name;
}

TEST(DatabaseTest, NamingRule) {
  EngineContext context;
  // ".DBF" is added when the last component has no extension, and that component is cut at its
  // first blank, so "AREAS\\MY AREA" becomes "AREAS\\MY.DBF". An existing extension is kept as it
  // is.
  const std::pair<std::string, std::string> rows[] = {
      {"CTL\\_ANAMES.DBF", "CTL\\_ANAMES.DBF"},
      {"AREAS\\X", "AREAS\\X.DBF"},
      {"AREAS\\MY AREA", "AREAS\\MY.DBF"},
      {"AREAS\\X.XYZ", "AREAS\\X.XYZ"},
      {"/srv/my bbs.1/AREAS\\MAIN",
       "/srv/my bbs.1/AREAS\\MAIN.DBF"},  // folder keeps its blank and dot
  };
  for (const auto& [given, fileName] : rows) {
    EXPECT_EQ(Database(given, context).fileName(), fileName) << given;
  }
}

TEST(DatabaseTest, ReadsTablesWrittenByOtherSoftware) {
  struct Row {
    std::string file;
    int record;
    std::string field;
    int trim;
    std::string text;
  };
  // Field names are found whatever their case and with a trailing blank ("sedan "). The trim
  // argument chooses blank trimming, and with 0 the value keeps its padding to the field width, as
  // the POLO row shows.
  const Row rows[] = {
      {"D3PCARS.DBF", 1, "name", 3, "PASSAT"},
      {"D3PCARS.DBF", 2, "NAME", 0, "POLO           "},
      {"D3PCARS.DBF", 1, "PROD_DATE", 3, "01/01/77"},
      {"D3PCARS.DBF", 3, "sedan ", 3, "T"},
      {"D4CARS.DBF", 3, "CC", 1, "999.999"},
      {"FP26CARS.DBF", 2, "YEAR", 3, "2000"},
      {"CL5CARS.DBF", 3, "NAME", 3, "JETTA"},
      {"D3PCDEL.DBF", 2, "NAME", 3, "POLO"},  // deleted records are walked like others
      {"MYTABLE.DBF", 3, "CHARFLD", 3, "Third Record"},
      {"eire.dbf", 26, "NAMES", 3, "Wicklow"},
      {"dbase_03.dbf", 1, "POINT_ID", 2, "0507121"},
      {"vfp9_30.dbf", 2, "FIELD1", 3, "ricardo enrique"},
      {"PYACFL.DBF", 1, "AFACCD", 3, "04"},
  };
  EngineContext context;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file + " " + row.field);
    Database table(fixture(row.file), context);
    table.open();
    table.go(row.record);
    EXPECT_EQ(table.field(row.field).text(row.trim), row.text);
    table.close();
  }
}

TEST(DatabaseTest, WalksRecordsToEndOfFile) {
  EngineContext context;
  Database table(fixture("D3PCDEL2.DBF"), context);
  table.open();
  EXPECT_EQ(table.recordCount(), 4);
  int seen = 0;
  // skip moves one record and eof turns true after the last one, so the loop counts every record,
  // deleted ones included.
  for (; !table.eof(); table.skip())
    ++seen;
  EXPECT_EQ(seen, 4);
  table.open();  // already open: back to the first record
  EXPECT_EQ(table.recordNumber(), 1);
  Database empty(fixture("polygon.dbf"), context);
  empty.open();
  EXPECT_EQ(empty.recordCount(), 1);
  table.close();
  table.close();  // closing a closed table does nothing
}

TEST(DatabaseTest, RefusesWhatIsNotATable) {
  TempDir dir;
  // The refused inputs are plain text, a real table cut short by 60 bytes, an empty file, a
  // directory, a missing path and two fixture tables. All give the same message built from
  // fileName().
  writeFileBytes(dir.path("TEXT.DBF"), "this is not a table at all, just some text\n");
  std::string cars = readFileBytes(fixture("D3PCARS.DBF"));
  writeFileBytes(dir.path("CUT.DBF"), cars.substr(0, cars.size() - 60));
  writeFileBytes(dir.path("EMPTY.DBF"), "");
  ::mkdir(dir.path("DIR.DBF").c_str(), 0777);
  const std::string paths[] = {
      fixture("dbase_02.dbf"), fixture("dbase_8c.dbf"), dir.path("TEXT.DBF"), dir.path("CUT.DBF"),
      dir.path("EMPTY.DBF"),   dir.path("DIR.DBF"),     dir.path("MISSING")};
  EngineContext context;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    Database table(path, context);
    expectThrowWithMessage<SystemError>([&] { table.open(); },
                                        table.fileName() + " cannot be opened.");
  }
}

TEST(DatabaseTest, CreatesWritesAndReadsBack) {
  TempDir dir;
  // The backslash in the name is taken as a separator, so CTL must exist before create.
  std::string path = dir.path("CTL\\_GSET.DBF");
  ::mkdir(dir.path("CTL").c_str(), 0777);
  {
    EngineContext context;
    Database table(path, context);
    // create fails until at least one field has been added.
    expectThrowWithMessage<SystemError>([&] { table.create(); },
                                        "No database structure has been created.");
    // The arguments are name, type, width and decimals: N(6,3) holds " 1.000", and C(45) holds at
    // most 45 characters.
    table.addField("REVISION", 'N', 6, 3);
    table.addField("ZARSETPATH", 'C', 45, 0);
    table.addField("WHEN", 'D', 8, 0);
    table.create();
    table.append();
    table.field("REVISION").storeNumber(1.0);
    // 50 characters are cut to the field's width of 45, as the read-back below shows.
    table.field("ZARSETPATH").setText(std::string(50, 'x'));
    // The date is set as MM/DD/YY, stored in the file as YYYYMMDD ("19951231") and read back in
    // the form it was given.
    table.field("WHEN").setText("12/31/95");
    expectThrowWithMessage<SystemError>([&] { table.field("ZARSETPATH").setText(nullptr); },
                                        "Tried to assign a NULL pointer to DataField");
    table.close();
  }
  EXPECT_TRUE(fileExists(dir.path("CTL/_GSET.DBF")));  // the backslash is a separator
  EngineContext context;
  Database table(path, context);
  table.open();
  EXPECT_EQ(table.recordCount(), 1);
  EXPECT_EQ(table.field("REVISION").text(0), " 1.000");
  EXPECT_DOUBLE_EQ(table.field("REVISION").number(), 1.0);
  EXPECT_EQ(table.field("ZARSETPATH").text(), std::string(45, 'x'));
  EXPECT_EQ(table.field("WHEN").text(), "12/31/95");
  std::string bytes = readFileBytes(dir.path("CTL/_GSET.DBF"));
  EXPECT_NE(bytes.find("19951231"), std::string::npos);
}

TEST(DatabaseTest, FieldErrorsAndTheCharacterCheck) {
  EngineContext context;
  Database table(fixture("D3PCARS.DBF"), context);
  // A field is reached before open, so there is no table to read from.
  expectThrowWithMessage<SystemError>([&] { table.field("NAME"); },
                                      "Attempt to access invalid database.");
  Database unnamed("", context);
  expectThrowWithMessage<SystemError>([&] { unnamed.open(); },
                                      "Attempt to open a database without initializing filename.");
  table.open();
  expectThrowWithMessage<SystemError>([&] { table.field("ENTRYTYPE"); },
                                      "ENTRYTYPE: Invalid Field.");
  DataField& sedan = table.field("SEDAN");
  EXPECT_EQ(sedan[0], 'F');
  // SEDAN is one character wide, so index 1 fails the bounds assertion.
  expectThrowWithMessage<AssertionFailure>([&] { (void)sedan[1]; },
                                           "Assertion failed: i < len(), file datfield, line 50");
}

TEST(DatabaseTest, NumbersTooWideBecomeAsterisks) {
  TempDir dir;
  // N(4,1): 12345.0 needs more than four characters, so it shows as asterisks, while 2.25 shows
  // right-aligned as " 2.2".
  writeTable(dir.path("N.DBF"), {{"NUM", 'N', 4, 1}}, {{""}});
  EngineContext context;
  Database table(dir.path("N.DBF"), context);
  table.open();
  table.field("NUM").storeNumber(12345.0);
  EXPECT_EQ(table.field("NUM").text(0), "****");
  table.field("NUM").storeNumber(2.25);
  EXPECT_EQ(table.field("NUM").text(0), " 2.2");
}

}  // namespace
