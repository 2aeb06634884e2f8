// The directory scanner: wildcard matching, regular files only, the end of a
// scan, and the error of reading a name when there is none.
#include "kstbase/file_finder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "tests/support/temp_dir.h"
#include "tests/support/test_case.h"

namespace {

// findFirst and findNext return true once there are no more entries, so the loop runs while they
// return false.
std::set<std::string> scan(const std::string& pattern) {
  std::set<std::string> names;
  FileFinder finder;
  for (bool done = finder.findFirst(pattern); !done; done = finder.findNext()) {
    names.insert(finder.name());
  }
  // After the scan has ended the finder has no current entry.
  EXPECT_FALSE(finder.valid());
  return names;
}

TEST(FileFinderTest, MatchesDosWildcardsWithoutRegardToCase) {
  // "*" spans dots, and ".*" also matches a name with no extension ("MAIN", "noext"). "?" stands
  // for exactly one character, so "MIN.DBF" does not match "M?IN.*".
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
  // A missing folder gives an empty scan, not an error.
  EXPECT_EQ(scan(dir.path("MISSING\\*.DBF")), std::set<std::string>{});
}

TEST(FileFinderTest, NoNameWithoutACurrentEntry) {
  TempDir dir;
  FileFinder finder;
  // The folder is empty, so findFirst reports the end at once.
  EXPECT_TRUE(finder.findFirst(dir.path("*.DBF")));
  try {
    // With no current entry, name() throws FileBufferError.
    finder.name();
    ADD_FAILURE() << "no error";
  } catch (const FileBufferError& error) {
    EXPECT_STREQ(error.what(), "Attempt to read name from invalid file buffer.");
  }
  FileFinder unused;
  EXPECT_TRUE(unused.findNext());  // before any search
}

}  // namespace
