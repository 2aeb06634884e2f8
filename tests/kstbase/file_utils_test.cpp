/*
 * Tests two file helpers: deleteFile, which finds the file whatever its case and returns 0 or 87,
 * and makeDirectory, which returns 0 or a nonzero error number.
 */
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
  // The file is already gone, so the delete fails with 87.
  EXPECT_EQ(deleteFile(dir.path("A.TXT")), 87);
}

TEST(FileUtilsTest, MakeDirectoryAnswersTheErrorNumber) {
  TempDir dir;
  EXPECT_EQ(makeDirectory(dir.path("INDEXES")), 0);
  // A second create of the same folder fails, and the folder stays in place.
  EXPECT_NE(makeDirectory(dir.path("INDEXES")), 0);  // already exists
  struct stat st;
  EXPECT_EQ(::stat(dir.path("INDEXES").c_str(), &st), 0);
}

}  // namespace
