/*
 * Tests openControlTable in a temporary directory that the fixture makes current. A first run with
 * no table creates the CTL and INDEXES folders and a one-record table with a blank setup path. A
 * later run reads the stored path trimmed and leaves the table closed. A table without ZARSETPATH
 * throws SystemError.
 */
#include "shell/control_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "kstbase/database.h"
#include "shell/application.h"
#include "shell/layout/program_folder.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs a test body with the temporary directory current.
class ControlTableTest : public testing::Test {
 protected:
  // Saves the working directory before changing it so TearDown can go back. A failed ASSERT here
  // stops the test before its body runs.
  void SetUp() override {
    char buffer[4096];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    previous_ = buffer;
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(::chdir(previous_.c_str()), 0); }

  TempDir dir;
  std::string previous_;
};

TEST_F(ControlTableTest, FirstRunCreatesFoldersAndTable) {
  {
    EngineContext context;
    Application application(context);
    openControlTable(application);
    EXPECT_EQ(application.setupPath(), "");
    application.controlTable().close();
  }
  // These are the folders only a first run creates. The later-run test checks that INDEXES is
  // missing there.
  for (const char* folder : {"CTL", "INDEXES", "INDEXES/0", "INDEXES/9"}) {
    EXPECT_TRUE(fileExists(dir.path(folder))) << folder;
  }
  EngineContext context;
  // The table is opened by the same DOS path with a backslash, while the folder checks above use
  // slashes.
  Database table("CTL\\_GSET.DBF", context);
  table.open();
  EXPECT_EQ(table.recordCount(), 1);
  EXPECT_EQ(table.field("REVISION").text(0), " 1.000");
  // A blank path fills the whole field: 45 spaces, while setupPath() gives "".
  EXPECT_EQ(table.field("ZARSETPATH").text(0), std::string(45, ' '));
}

TEST_F(ControlTableTest, LaterRunsReadTheTrimmedSetupPath) {
  ::mkdir("CTL", 0777);
  writeControlTable(control_table::kPath, 1.0, "   C:\\HOST\\  ");
  EngineContext context;
  Application application(context);
  openControlTable(application);
  EXPECT_EQ(application.setupPath(), "C:\\HOST\\");
  // After reading the path, a later run leaves the control table closed.
  EXPECT_FALSE(application.controlTable().isOpen());
  EXPECT_FALSE(fileExists(dir.path("INDEXES")));  // only the first run makes the folders
}

TEST_F(ControlTableTest, ATableWithoutTheFieldIsAnError) {
  ::mkdir("CTL", 0777);
  // The table has REVISION but no ZARSETPATH, so the error names that field.
  writeTable("CTL/_GSET.DBF", {{"REVISION", 'N', 6, 3}}, {{"1.000"}});
  EngineContext context;
  Application application(context);
  try {
    openControlTable(application);
    ADD_FAILURE() << "no error";
  } catch (const SystemError& e) {
    EXPECT_STREQ(e.what(), "ZARSETPATH: Invalid Field.");
  }
}

}  // namespace
