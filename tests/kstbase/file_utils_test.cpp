#include "kstbase/file_utils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

namespace {

TEST(FileUtilsTest, DeleteReportsFailureAs87) {
  TempDir dir;
  writeFileBytes(dir.path("A.TXT"), "a");
  EXPECT_EQ(deleteFile(dir.path("a.txt")), 0);  // found without regard to case
  EXPECT_FALSE(fileExists(dir.path("A.TXT")));
  EXPECT_EQ(deleteFile(dir.path("A.TXT")), 87);
}

TEST(FileUtilsTest, CopyRefusesAnExistingTargetUnlessAsked) {
  TempDir dir;
  writeFileBytes(dir.path("FROM"), "new");
  writeFileBytes(dir.path("TO"), "old");
  EXPECT_EQ(copyFile(dir.path("FROM"), dir.path("TO"), 0), 5);
  EXPECT_EQ(readFileBytes(dir.path("TO")), "old");
  EXPECT_EQ(copyFile(dir.path("FROM"), dir.path("TO"), 1), 0);
  EXPECT_EQ(readFileBytes(dir.path("TO")), "new");
  // A source that cannot be read is a failure, not a silent success.
  EXPECT_NE(copyFile(dir.path("MISSING"), dir.path("TO2"), 0), 0);
  EXPECT_FALSE(fileExists(dir.path("TO2")));
}

TEST(FileUtilsTest, MoveReplacesTheTargetAndKeepsTheSourceOnFailure) {
  TempDir dir;
  writeFileBytes(dir.path("X.$$$"), "fresh");
  writeFileBytes(dir.path("X.NDX"), "stale");
  EXPECT_EQ(moveFile(dir.path("X.$$$"), dir.path("X.NDX")), 0);
  EXPECT_EQ(readFileBytes(dir.path("X.NDX")), "fresh");
  EXPECT_FALSE(fileExists(dir.path("X.$$$")));

  writeFileBytes(dir.path("Y.$$$"), "kept");
  EXPECT_NE(moveFile(dir.path("Y.$$$"), dir.path("NO/SUCH/DIR/Y.NDX")), 0);
  EXPECT_EQ(readFileBytes(dir.path("Y.$$$")), "kept");
}

TEST(FileUtilsTest, MakeDirectoryAnswersTheErrorNumber) {
  TempDir dir;
  EXPECT_EQ(makeDirectory(dir.path("INDEXES")), 0);
  EXPECT_NE(makeDirectory(dir.path("INDEXES")), 0);  // already exists
  struct stat st;
  EXPECT_EQ(::stat(dir.path("INDEXES").c_str(), &st), 0);
}

}  // namespace
