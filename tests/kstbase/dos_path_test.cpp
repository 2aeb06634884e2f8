/*
 * Tests how DOS-style paths map onto a case-sensitive file system. Every component is matched
 * regardless of case, backslashes act as separators, and components that are not found are kept as
 * written. Existence checks follow the same lookup, and a path can be split into its file name and
 * directory part.
 */
#include "kstbase/dos_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

namespace {

class DosPathTest : public testing::Test {
 protected:
  // Both AREAS and areas exist, so resolving "areas" has two matches to choose from.
  void SetUp() override {
    ::mkdir(dir.path("Host").c_str(), 0777);
    ::mkdir(dir.path("Host/AREAS").c_str(), 0777);
    ::mkdir(dir.path("Host/areas").c_str(), 0777);  // two matches: the smaller name wins
    writeFileBytes(dir.path("Host/AREAS/main.dbf"), "x");
    writeFileBytes(dir.path("Host/areas/Other.DBF"), "y");
    writeFileBytes(dir.path("req.zqs"), "z");
  }
  TempDir dir;
};

TEST_F(DosPathTest, ResolvesEveryComponentWithoutRegardToCase) {
  struct Row {
    std::string dos;
    std::string linux;
  };
  const Row rows[] = {
      {"\\HOST\\AREAS\\MAIN.DBF", "/Host/AREAS/main.dbf"},
      {"/host/Areas/Main.Dbf", "/Host/AREAS/main.dbf"},
      {"/HOST/AREAS/OTHER.DBF", "/Host/AREAS/OTHER.DBF"},  // not there: kept as written
      {"/REQ.ZQS", "/req.zqs"},
      {"/REQ.RES", "/REQ.RES"},
      {"/NOWHERE\\X\\Y.DBF", "/NOWHERE/X/Y.DBF"},
      {"/Host/AREAS/", "/Host/AREAS/"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.dos);
    // The temporary directory prefix exists exactly as written, so only the part after it changes.
    EXPECT_EQ(resolveDosPath(dir.path() + row.dos), dir.path() + row.linux);
  }
}

TEST_F(DosPathTest, ExistenceTestsFollowTheSameRule) {
  EXPECT_TRUE(dosFileExists(dir.path() + "\\HOST\\AREAS\\MAIN.DBF"));
  // dosFileExists is false for a directory, while dosPathExists accepts one.
  EXPECT_FALSE(dosFileExists(dir.path() + "\\HOST\\AREAS"));  // a directory
  EXPECT_TRUE(dosPathExists(dir.path() + "\\HOST\\AREAS"));
  EXPECT_FALSE(dosPathExists(""));
}

TEST(DosPathParts, FileNameAndDirectory) {
  EXPECT_EQ(dosFileName("CTL\\_GSET.DBF"), "_GSET.DBF");
  EXPECT_EQ(dosFileName("a/b.c/REQ"), "REQ");
  EXPECT_EQ(dosFileName("REQ"), "REQ");
  // The directory part keeps its trailing separator, and it is empty when the path has none.
  EXPECT_EQ(dosDirectoryPart("C:\\BBS.1\\REQ"), "C:\\BBS.1\\");
  EXPECT_EQ(dosDirectoryPart("REQ"), "");
}

}  // namespace
