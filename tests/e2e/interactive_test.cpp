// The interactive mode in a real terminal: every main-menu item walked
// through on a small host tree, checking the screen and the files written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kstbase/database.h"
#include "tests/e2e/run_program.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

class InteractiveTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available())
      GTEST_SKIP() << "tmux is not installed";
    for (const char* folder : {"host", "host/CTL", "host/AREAS", "host/DIRFILES", "host/DIRFILES/1",
                               "host/DIRFILES/2", "prog"}) {
      ::mkdir(dir.path(folder).c_str(), 0777);
    }
    writeTable(dir.path("host/CTL/_ANAMES.DBF"), {{"FILEAREA", 'C', 8}}, {{"MAIN"}, {"GAMES"}});
    writeTable(dir.path("host/AREAS/MAIN.DBF"), {{"DIRFILE", 'C', 12}}, {{"QL000001"}});
    writeTable(dir.path("host/AREAS/GAMES.DBF"), {{"DIRFILE", 'C', 12}}, {{"QL000002"}});
    writeListing(dir.path("host/DIRFILES/1/QL000001.DBF"),
                 {{"01", "PKZ204G.EXE", "PKZIP compression utility"}, {"02", "", "fast modem"}});
    writeListing(dir.path("host/DIRFILES/2/QL000002.DBF"),
                 {{"01", "DOOM.ZIP", "Doom episode one"}});
    // A first run creates the control table and the index folders.
    runProgram(dir.path("prog"), {"/S:NONE"});
  }

  std::string setupPathStored() {
    EngineContext context;
    Database table(dir.path("prog/CTL/_GSET.DBF"), context);
    table.open();
    return table.field("ZARSETPATH").text();
  }

  TempDir dir;
};

TEST_F(InteractiveTest, MenuThenEscape) {
  TmuxSession session(dir.path("prog"), "./zarsearch");
  ASSERT_TRUE(session.waitFor("ZAR Search Main Menu")) << session.screen();
  // The frame starts at column 20 of row 8 (each desktop cell is a 3-byte glyph).
  EXPECT_EQ(session.row(8).find("\u2554\u2550\u2561 ZAR Search Main Menu \u255E"), 20u * 3);
  EXPECT_NE(session.row(10).find("1. Edit Configuration"), std::string::npos);
  EXPECT_NE(session.row(11).find("2. Index Area"), std::string::npos);
  EXPECT_NE(session.row(12).find("3. Indexes All Areas"), std::string::npos);
  EXPECT_NE(session.row(24).find("ZAR Search v1.000"), std::string::npos);
  session.send("4 x Escape");  // 4 names no item, x is ignored, Escape ends
  EXPECT_TRUE(session.waitFor("EXIT=0")) << session.screen();
}

TEST_F(InteractiveTest, EveryItemWalkedThrough) {
  TmuxSession session(dir.path("prog"), "./zarsearch");
  ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));

  // Edit Configuration: the path is normalised on Enter, stored on Y.
  session.send("1");
  ASSERT_TRUE(session.waitFor("Path to ZARSETUP.EXE:")) << session.screen();
  EXPECT_NE(session.screen().find("ZAR Search Configuration"), std::string::npos);
  session.send("-l " + dir.path("host"));
  session.send("Enter");
  ASSERT_TRUE(session.waitFor(dir.path("host") + "\\")) << session.screen();
  session.send("Escape");
  ASSERT_TRUE(session.waitFor("Save changes (Y/N)?"));
  session.send("q y");  // q is not an answer
  ASSERT_TRUE(session.waitForGone("Save changes"));
  EXPECT_EQ(setupPathStored(), dir.path("host") + "\\");

  // Index Area: the pick list of areas; Enter indexes the highlighted one.
  session.send("2");
  ASSERT_TRUE(session.waitFor("GAMES")) << session.screen();
  EXPECT_NE(session.row(3).find("MAIN"), std::string::npos) << session.screen();
  session.send("Enter");
  struct stat st;
  for (int i = 0; i < 100 && ::stat(dir.path("prog/INDEXES/1/QL000001.NDX").c_str(), &st) != 0;
       ++i) {
    ::usleep(50000);
  }
  EXPECT_TRUE(fileExists(dir.path("prog/INDEXES/1/QL000001.NDX")));
  EXPECT_FALSE(fileExists(dir.path("prog/INDEXES/2/QL000002.NDX")));
  ASSERT_TRUE(session.waitFor("GAMES"));  // the list is back
  session.send("Escape");
  ASSERT_TRUE(session.waitFor("3. Indexes All Areas"));

  // Indexes All Areas: N does nothing, Y indexes every area table.
  session.send("3");
  ASSERT_TRUE(session.waitFor("Continue (Y/N)?")) << session.screen();
  EXPECT_NE(session.screen().find("This will index your entire"), std::string::npos);
  session.send("n");
  ASSERT_TRUE(session.waitForGone("Continue (Y/N)?"));
  EXPECT_FALSE(fileExists(dir.path("prog/INDEXES/2/QL000002.NDX")));
  session.send("3");
  ASSERT_TRUE(session.waitFor("Continue (Y/N)?"));
  session.send("Y");
  ASSERT_TRUE(session.waitForGone("Continue (Y/N)?"));
  for (int i = 0; i < 100 && ::stat(dir.path("prog/INDEXES/2/QL000002.NDX").c_str(), &st) != 0;
       ++i) {
    ::usleep(50000);
  }
  EXPECT_TRUE(fileExists(dir.path("prog/INDEXES/2/QL000002.NDX")));
  session.send("Escape");
  EXPECT_TRUE(session.waitFor("EXIT=0")) << session.screen();

  // The indexes answer a search.
  writeFileBytes(dir.path("prog/Q.ZQS"), "modem\r\n<SEARCH>\r\nQL000001.DBF Utilities\r\n");
  ProgramRun search = runProgram(dir.path("prog"), {"/S:Q"});
  EXPECT_EQ(search.status, 0) << search.err;
  EXPECT_EQ(readFileBytes(dir.path("prog/Q.RES")), "\r\nQL000001.DBF Utilities\r\n2 MODEM\r\n");
}

TEST_F(InteractiveTest, AnsweringNoKeepsTheStoredPath) {
  TmuxSession session(dir.path("prog"), "./zarsearch");
  ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));
  session.send("1");
  ASSERT_TRUE(session.waitFor("Path to ZARSETUP.EXE:"));
  session.send("-l /elsewhere");
  session.send("Escape");
  ASSERT_TRUE(session.waitFor("Save changes (Y/N)?"));
  session.send("N");
  ASSERT_TRUE(session.waitForGone("Save changes"));
  session.send("Escape");
  EXPECT_TRUE(session.waitFor("EXIT=0"));
  EXPECT_EQ(setupPathStored(), "");
}

TEST_F(InteractiveTest, AnErrorInAMenuActionEndsTheRunWithTheTerminalRestored) {
  // No setup path yet: the area list is looked for in the program's folder.
  TmuxSession session(
      dir.path("prog"),
      "./zarsearch 2>err.txt; s=$?; stty -a | tr ' ' '\\n' | grep -x -- '-\\?icanon';"
      " (exit $s)");
  ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));
  session.send("2");
  ASSERT_TRUE(session.waitFor("EXIT=1")) << session.screen();
  EXPECT_NE(session.screen().find("icanon\nEXIT=1"), std::string::npos) << session.screen();
  EXPECT_EQ(readFileBytes(dir.path("prog/err.txt")), "CTL\\_ANAMES.DBF cannot be opened.\n");
}

}  // namespace
