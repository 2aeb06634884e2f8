// The directory scanner: wildcard matching, regular files only, the end of a
// scan, the record's fields and the errors of an empty record.
#include "kstbase/file_finder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <ctime>
#include <set>

#include "tests/support/temp_dir.h"
#include "tests/support/test_case.h"

namespace {

std::set<std::string> scan(const std::string& pattern) {
  std::set<std::string> names;
  FileFinder finder;
  for (bool done = finder.findFirst(pattern); !done; done = finder.findNext()) {
    names.insert(finder.name());
  }
  EXPECT_FALSE(finder.valid());
  return names;
}

TEST(FileFinderTest, MatchesDosWildcardsWithoutRegardToCase) {
  const TestCase<std::pair<std::string, std::string>, bool> cases[] = {
      {{"*.DBF", "main.dbf"}, true},  {{"*.DBF", "MAIN.DBF"}, true},
      {{"*.DBF", "main.dbt"}, false}, {{"*.DBF", "main.dbf.bak"}, false},
      {{"M?IN.*", "main.dbf"}, true}, {{"M?IN.*", "MAIN"}, true},
      {{"M?IN.*", "MIN.DBF"}, false}, {{"*", "anything.x"}, true},
      {{"*.*", "noext"}, true},       {{"A*B*C", "aXXbYYc"}, true},
      {{"A*B*C", "aXXbYY"}, false},   {{"????????.DBF", "AREA0001.DBF"}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchesDosPattern(c.input.first, c.input.second), c.result)
        << c.input.first << " " << c.input.second;
  }
}

TEST(FileFinderTest, ReturnsOnlyMatchingRegularFiles) {
  TempDir dir;
  ::mkdir(dir.path("AREAS").c_str(), 0755);
  writeFileBytes(dir.path("AREAS/MAIN.DBF"), "x");
  writeFileBytes(dir.path("AREAS/games.dbf"), "xyz");
  writeFileBytes(dir.path("AREAS/NOTES.TXT"), "x");
  writeFileBytes(dir.path("AREAS/.HIDDEN.DBF"), "x");
  ::mkdir(dir.path("AREAS/SUB.DBF").c_str(), 0755);
  // A DOS pattern: backslashes, and the directory named in another case.
  EXPECT_EQ(scan(dir.path("areas\\*.DBF")), (std::set<std::string>{"MAIN.DBF", "games.dbf"}));
  EXPECT_EQ(scan(dir.path("AREAS/*.XYZ")), std::set<std::string>{});
  EXPECT_EQ(scan(dir.path("MISSING\\*.DBF")), std::set<std::string>{});
}

TEST(FileFinderTest, TheRecordHoldsTheEntry) {
  TempDir dir;
  writeFileBytes(dir.path("DATA.BIN"), std::string(1234, 'x'));
  std::tm when{};
  when.tm_year = 2001 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 1;
  when.tm_hour = 12;
  when.tm_min = 0;
  when.tm_sec = 7;
  when.tm_isdst = -1;
  utimbuf times{std::mktime(&when), std::mktime(&when)};
  ::utime(dir.path("DATA.BIN").c_str(), &times);
  ::chmod(dir.path("DATA.BIN").c_str(), 0444);

  FileFinder finder;
  ASSERT_FALSE(finder.findFirst(dir.path("*.BIN")));
  EXPECT_EQ(finder.name(), "DATA.BIN");
  EXPECT_EQ(finder.size(), 1234u);
  EXPECT_EQ(finder.attribute(), 0x21);  // archive, read-only
  EXPECT_FALSE(finder.isDirectory());
  EXPECT_EQ(finder.packedDate(), 0x2A21);
  EXPECT_EQ(finder.packedTime(), 0x6003);  // seconds are kept in twos
  PointInTime time = finder.time();
  EXPECT_EQ(time.date.year, 2001);
  EXPECT_EQ(time.hours, 12);
  EXPECT_EQ(time.seconds, 6);
  EXPECT_TRUE(finder.findNext());
  EXPECT_FALSE(finder.valid());
}

TEST(FileFinderTest, PackedDatesAndTimes) {
  CalendarDate date = unpackDosDate(0x2A21);
  EXPECT_EQ(date.day, 1);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.year, 2001);
  PointInTime noon = unpackDosTime(0x2A21, 0x6000);
  EXPECT_EQ(noon.hours, 12);
  EXPECT_EQ(noon.minutes, 0);
  EXPECT_EQ(noon.seconds, 0);
  PointInTime late = unpackDosTime(0, 0xBF7D);  // 23:59:58
  EXPECT_EQ(late.hours, 23);
  EXPECT_EQ(late.minutes, 59);
  EXPECT_EQ(late.seconds, 58);
}

TEST(FileFinderTest, AnEmptyRecordCannotBeRead) {
  TempDir dir;
  FileFinder finder;
  EXPECT_TRUE(finder.findFirst(dir.path("*.DBF")));
  const TestCase<std::function<void()>, std::string> cases[] = {
      {[&] { finder.name(); }, "Attempt to read name from invalid file buffer."},
      {[&] { finder.size(); }, "Attempt to read size from invalid file buffer."},
      {[&] { finder.attribute(); }, "Attempt to read attribute from invalid file buffer."},
      {[&] { finder.isDirectory(); }, "Attempt to read attribute from invalid file buffer."},
      {[&] { finder.time(); }, "Attempt to read time from invalid file buffer."},
      {[&] { finder.date(); }, "Attempt to read date from invalid file buffer."},
  };
  for (const auto& c : cases) {
    try {
      c.input();
      ADD_FAILURE() << "no error for " << c.result;
    } catch (const FileBufferError& error) {
      EXPECT_EQ(error.what(), c.result);
    }
  }
  FileFinder unused;
  EXPECT_TRUE(unused.findNext());  // before any search
}

}  // namespace
