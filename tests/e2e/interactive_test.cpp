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

// Fixture giving each test its own temporary tree: a host with two areas, MAIN and GAMES, each
// area table naming one listing, and a prog folder that the program under test runs in. Tests
// drive the program through a tmux session and then check the screen rows and the files written
// under prog.
class InteractiveTest : public testing::Test {
 protected:
  // GTEST_SKIP inside SetUp skips the whole test, so the tree below is never built when tmux is
  // missing.
  void SetUp() override {
    if (!TmuxSession::available())
      GTEST_SKIP() << "tmux is not installed";
    // Parents come before their children in the list, so each mkdir finds its parent folder; the
    // results are not checked.
    for (const char* folder : {"host", "host/CTL", "host/AREAS", "host/DIRFILES", "host/DIRFILES/1",
                               "host/DIRFILES/2", "prog"}) {
      ::mkdir(dir.path(folder).c_str(), 0777);
    }
    // FILEAREA lists the areas in the order MAIN, GAMES; each area table names its listing in
    // DIRFILE, and the listing's number picks its folder under DIRFILES and, later, under INDEXES.
    writeTable(dir.path("host/CTL/_ANAMES.DBF"), {{"FILEAREA", 'C', 8}}, {{"MAIN"}, {"GAMES"}});
    writeTable(dir.path("host/AREAS/MAIN.DBF"), {{"DIRFILE", 'C', 12}}, {{"QL000001"}});
    writeTable(dir.path("host/AREAS/GAMES.DBF"), {{"DIRFILE", 'C', 12}}, {{"QL000002"}});
    // Two records here and one in QL000002 make the three records counted when every area is
    // indexed; record 02 is the one whose description holds "modem".
    writeListing(dir.path("host/DIRFILES/1/QL000001.DBF"),
                 {{"01", "PKZ204G.EXE", "PKZIP compression utility"}, {"02", "", "fast modem"}});
    writeListing(dir.path("host/DIRFILES/2/QL000002.DBF"),
                 {{"01", "DOOM.ZIP", "Doom episode one"}});
    // A first run creates the control table and the index folders.
    runProgram(dir.path("prog"), {"/S:NONE"});
  }

  // Opens the control table afresh on each call, so it reads what the program last saved; an
  // unsaved path reads back as the empty string.
  std::string setupPathStored() {
    EngineContext context;
    Database table(dir.path("prog/CTL/_GSET.DBF"), context);
    table.open();
    return table.field("ZARSETPATH").text();
  }
  // Closing the table writes the field before any session starts, so the program sees the path at
  // startup.
  void storeSetupPath(const std::string& path) {
    EngineContext context;
    Database table(dir.path("prog/CTL/_GSET.DBF"), context);
    table.open();
    table.field("ZARSETPATH").setText(path);
    table.close();
  }
  // Waits until `path` exists.
  bool waitForFile(const std::string& path) {
    struct stat st;
    for (int i = 0; i < 100; ++i) {
      if (::stat(path.c_str(), &st) == 0)
        return true;
      ::usleep(50000);
    }
    return false;
  }

  TempDir dir;
};

// Checks the menu layout at the default size: the frame position, the three items on rows 10 to 12
// and the status line on row 24.
TEST_F(InteractiveTest, MenuThenEscape) {
  TmuxSession session(dir.path("prog"), "./zarsearch");
  ASSERT_TRUE(session.waitFor("ZAR Search Main Menu")) << session.screen();
  // The frame starts at column 20 of row 8 (each desktop cell is a 3-byte glyph).
  EXPECT_EQ(session.row(8).find("\u2554\u2550\u2561 ZAR Search Main Menu \u255E"), 20u * 3);
  EXPECT_NE(session.row(10).find("1. Edit Configuration"), std::string::npos);
  EXPECT_NE(session.row(11).find("2. Index Area"), std::string::npos);
  EXPECT_NE(session.row(12).find("3. Indexes All Areas"), std::string::npos);
  EXPECT_NE(session.row(24).find("ZAR Search v1.000"), std::string::npos);
  EXPECT_NE(session.row(24).find("Enter Select  Esc Exit"), std::string::npos);
  session.send("4 x Escape");  // 4 names no item, x is ignored, Escape ends
  // The session reports the program's exit status as EXIT= once it ends, so EXIT=0 shows a normal
  // exit by Escape.
  EXPECT_TRUE(session.waitFor("EXIT=0")) << session.screen();
}

// One session goes through items 1, 2 and 3 in turn, so each step depends on the one before:
// indexing needs the path saved in step 1.
TEST_F(InteractiveTest, EveryItemWalkedThrough) {
  TmuxSession session(dir.path("prog"), "./zarsearch");
  ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));

  // Edit Configuration: the path is normalised on Enter, stored on Y.
  session.send("1");
  ASSERT_TRUE(session.waitFor("Path to ZARSETUP.EXE:")) << session.screen();
  EXPECT_NE(session.screen().find("ZAR Search Configuration"), std::string::npos);
  // With -l, tmux sends the text as literal characters, so a path is never read as key names.
  session.send("-l " + dir.path("host"));
  session.send("Enter");
  // Pressing Enter appends a backslash to the path, and the field then shows it.
  ASSERT_TRUE(session.waitFor(dir.path("host") + "\\")) << session.screen();
  session.send("Escape");
  ASSERT_TRUE(session.waitFor("Save changes (Y/N)?"));
  session.send("q y");  // q is not an answer
  ASSERT_TRUE(session.waitForGone("Save changes"));
  EXPECT_EQ(setupPathStored(), dir.path("host") + "\\");

  // Index Area: the pick list of areas; Enter indexes the highlighted one.
  session.send("2");
  // MAIN is listed first and highlighted, so Enter indexes only QL000001; that is why QL000002.NDX
  // must still be missing.
  ASSERT_TRUE(session.waitFor("GAMES")) << session.screen();
  EXPECT_NE(session.row(3).find("MAIN"), std::string::npos) << session.screen();
  session.send("Enter");
  // The last screen of the run stays, with a summary, until a key is pressed.
  ASSERT_TRUE(session.waitFor("Done: 1 listing, 2 records")) << session.screen();
  EXPECT_NE(session.row(24).find("Any key Continue"), std::string::npos) << session.screen();
  EXPECT_NE(session.screen().find("Indexing Directory: QL000001"), std::string::npos);
  EXPECT_TRUE(fileExists(dir.path("prog/INDEXES/1/QL000001.NDX")));
  EXPECT_FALSE(fileExists(dir.path("prog/INDEXES/2/QL000002.NDX")));
  // Any key leaves the summary screen; x is used to show that it need not be Enter.
  session.send("x");
  ASSERT_TRUE(session.waitFor("GAMES"));  // the list is back
  session.send("Escape");
  ASSERT_TRUE(session.waitFor("3. Indexes All Areas"));

  // Indexes All Areas: N does nothing, Y indexes every area table.
  session.send("3");
  ASSERT_TRUE(session.waitFor("Continue (Y/N)?")) << session.screen();
  EXPECT_NE(session.screen().find("This will index your entire"), std::string::npos);
  // Answering N must index nothing, which the missing QL000002.NDX confirms.
  session.send("n");
  ASSERT_TRUE(session.waitForGone("Continue (Y/N)?"));
  EXPECT_FALSE(fileExists(dir.path("prog/INDEXES/2/QL000002.NDX")));
  session.send("3");
  ASSERT_TRUE(session.waitFor("Continue (Y/N)?"));
  session.send("Y");
  // Two listings and three records: the two records of QL000001 plus the one of QL000002.
  ASSERT_TRUE(session.waitFor("Done: 2 listings, 3 records")) << session.screen();
  EXPECT_TRUE(fileExists(dir.path("prog/INDEXES/2/QL000002.NDX")));
  session.send("Enter");
  ASSERT_TRUE(session.waitFor("3. Indexes All Areas"));
  session.send("Escape");
  EXPECT_TRUE(session.waitFor("EXIT=0")) << session.screen();

  // The indexes answer a search.
  writeFileBytes(dir.path("prog/Q.ZQS"), "modem\r\n<SEARCH>\r\nQL000001.DBF Utilities\r\n");
  ProgramRun search = runProgram(dir.path("prog"), {"/S:Q"});
  EXPECT_EQ(search.status, 0) << search.err;
  // The result gives the listing line, then record 2 with the matched word in capitals.
  EXPECT_EQ(readFileBytes(dir.path("prog/Q.RES")), "\r\nQL000001.DBF Utilities\r\n2 MODEM\r\n");
}

// Without Enter the typed path is never normalised, and N must leave the control table as the
// first run left it.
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

// Items 2 and 3 must both refuse to index without a path, and Enter must bring back the menu each
// time.
TEST_F(InteractiveTest, WithoutASetupPathIndexingSaysHowToSetIt) {
  TmuxSession session(dir.path("prog"), "./zarsearch");
  ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));
  for (const char* item : {"2", "3"}) {
    session.send(item);
    ASSERT_TRUE(session.waitFor("The setup path is not set")) << session.screen();
    EXPECT_NE(session.screen().find("Choose 1. Edit Configuration"), std::string::npos);
    session.send("Enter");
    ASSERT_TRUE(session.waitForGone("The setup path is not set"));
  }
  session.send("Escape");
  EXPECT_TRUE(session.waitFor("EXIT=0")) << session.screen();
}

TEST_F(InteractiveTest, AnErrorInAMenuActionEndsTheRunWithTheTerminalRestored) {
  // Stored before the program starts, the path points at a folder that does not exist, so item 2
  // fails as soon as it opens the area names table.
  storeSetupPath("../nohost/");
  // After the program ends, stty prints one flag per line and grep keeps icanon or -icanon; plain
  // icanon means canonical mode was restored. (exit $s) passes on the program's own status.
  TmuxSession session(
      dir.path("prog"),
      "./zarsearch 2>err.txt; s=$?; stty -a | tr ' ' '\\n' | grep -x -- '-\\?icanon';"
      " (exit $s)");
  ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));
  session.send("2");
  ASSERT_TRUE(session.waitFor("EXIT=1")) << session.screen();
  EXPECT_NE(session.screen().find("icanon\nEXIT=1"), std::string::npos) << session.screen();
  // The message joins the stored path with a backslash before the table name.
  EXPECT_EQ(readFileBytes(dir.path("prog/err.txt")),
            "../nohost/CTL\\_ANAMES.DBF cannot be opened.\n");
}

TEST_F(InteractiveTest, SetupPathSeparatorsAndAFullField) {
  struct Case {
    std::string typed, stored;
    bool noRoomNote;
  };
  // At 45 characters no separator fits; at 44 one does, as the third case shows.
  const std::string full(45, 'x');
  const Case cases[] = {
      {"../host/", "../host/", false},  // a trailing / gets nothing added
      {full, full, true},               // no room for a separator: stored as typed, and said
      {full.substr(1), full.substr(1) + "\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TmuxSession session(dir.path("prog"), "./zarsearch");
    ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));
    session.send("1");
    ASSERT_TRUE(session.waitFor("Path to ZARSETUP.EXE:"));
    session.send("-l " + c.typed);
    session.send("Enter");
    if (c.noRoomNote) {
      ASSERT_TRUE(session.waitFor("no \\ fits after the path")) << session.screen();
    }
    session.send("Escape");
    ASSERT_TRUE(session.waitFor("Save changes (Y/N)?"));
    session.send("y");
    ASSERT_TRUE(session.waitForGone("Save changes (Y/N)?")) << session.screen();
    session.send("Escape");
    ASSERT_TRUE(session.waitFor("EXIT=0"));
    EXPECT_EQ(setupPathStored(), c.stored);  // read once the program has closed the table
  }
}

TEST_F(InteractiveTest, AnAccentedSetupPathNamesTheFolderTyped) {
  // The host folder is renamed to a UTF-8 name, so indexing can only succeed if the typed bytes
  // reach the file system unchanged.
  ASSERT_EQ(::rename(dir.path("host").c_str(), dir.path("h\xC3\xB4te").c_str()), 0);  // hôte
  TmuxSession session(dir.path("prog"), "./zarsearch");
  ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));
  session.send("1");
  ASSERT_TRUE(session.waitFor("Path to ZARSETUP.EXE:"));
  session.send("-l ../h\xC3\xB4te");
  session.send("Enter");
  ASSERT_TRUE(session.waitFor("../h\xC3\xB4te\\")) << session.screen();
  session.send("Escape");
  ASSERT_TRUE(session.waitFor("Save changes (Y/N)?"));
  session.send("y");
  ASSERT_TRUE(session.waitForGone("Save changes"));
  EXPECT_EQ(setupPathStored(), "../h\xC3\xB4te\\");
  session.send("2");
  ASSERT_TRUE(session.waitFor("GAMES")) << session.screen();
  session.send("Enter");
  ASSERT_TRUE(session.waitFor("Done: 1 listing")) << session.screen();
  EXPECT_TRUE(fileExists(dir.path("prog/INDEXES/1/QL000001.NDX")));
  // Enter leaves the summary screen, the first Escape leaves the pick list and the second leaves
  // the menu.
  session.send("Enter Escape Escape");
  EXPECT_TRUE(session.waitFor("EXIT=0"));
}

// The field editor starts in overwrite mode, so INS must be absent until the Insert key is
// pressed.
TEST_F(InteractiveTest, InsertModeShowsOnTheStatusLine) {
  TmuxSession session(dir.path("prog"), "./zarsearch");
  ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));
  session.send("1");
  ASSERT_TRUE(session.waitFor("Path to ZARSETUP.EXE:"));
  EXPECT_NE(session.row(24).find("Ins Insert  Esc Done"), std::string::npos) << session.row(24);
  EXPECT_EQ(session.row(24).find("INS"), std::string::npos);
  // IC is tmux's name for the Insert key; a second press turns insert mode off again.
  session.send("IC");
  ASSERT_TRUE(session.waitFor("Esc Done  INS")) << session.row(24);
  session.send("IC");
  ASSERT_TRUE(session.waitForGone("Esc Done  INS"));
  session.send("Escape");
  ASSERT_TRUE(session.waitFor("Save changes (Y/N)?"));
  EXPECT_NE(session.row(24).find("Y Yes  N No"), std::string::npos) << session.row(24);
  session.send("n Escape");
  EXPECT_TRUE(session.waitFor("EXIT=0"));
}

// The menu at 80 x 24 and 132 x 43: the windows where they are at 80 x 25,
// the desktop filling the terminal, the status line on its last row.
TEST_F(InteractiveTest, TheMenuFitsTheTerminal) {
  // The first size has one row fewer than the default, and the second is larger in both
  // directions.
  for (auto [columns, rows] : {std::pair{80, 24}, std::pair{132, 43}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    TmuxSession session(dir.path("prog"), "./zarsearch", columns, rows);
    ASSERT_TRUE(session.waitFor("Esc Exit"));  // the status line is drawn last
    EXPECT_EQ(session.row(8).find("\u2554\u2550\u2561 ZAR Search Main Menu \u255E"), 20u * 3);
    // Row 0 must hold exactly one shade glyph per column and nothing more.
    EXPECT_EQ(session.row(0), [&] {
      std::string shades;
      for (int i = 0; i < columns; ++i)
        shades += "\u2591";
      return shades;
    }());
    // The row just above the status line must begin with a shade, so the desktop reaches the
    // bottom; three bytes make one glyph.
    EXPECT_EQ(session.row(rows - 2).substr(0, 3), "\u2591");
    EXPECT_EQ(session.row(rows - 1).find(" ZAR Search v1.000"), 0u) << session.screen();
    EXPECT_NE(session.row(rows - 1).find("Esc Exit"), std::string::npos);
    session.send("Escape");
    EXPECT_TRUE(session.waitFor("EXIT=0"));
  }
}

// The first part refuses a 60 x 20 terminal at startup; the second shrinks the width to 79 after
// the menu is up, which is refused even though 30 rows are enough.
TEST_F(InteractiveTest, ATooSmallTerminalIsRefusedAndGivenBack) {
  const std::string command =
      "./zarsearch 2>err.txt; s=$?; stty -a | tr ' ' '\\n' | grep -x -- '-\\?icanon'; (exit $s)";
  const std::string message =
      "The terminal is too small for the menu: it needs 80 columns and 24 rows, this one has ";
  {
    TmuxSession session(dir.path("prog"), command, 60, 20);
    ASSERT_TRUE(session.waitFor("EXIT=1")) << session.screen();
    EXPECT_NE(session.screen().find("icanon\nEXIT=1"), std::string::npos) << session.screen();
    EXPECT_EQ(readFileBytes(dir.path("prog/err.txt")), message + "60 x 20.\n");
  }
  {
    TmuxSession session(dir.path("prog"), command);
    ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));
    session.resize(79, 30);
    ASSERT_TRUE(session.waitFor("EXIT=1")) << session.screen();
    EXPECT_NE(session.screen().find("icanon\nEXIT=1"), std::string::npos) << session.screen();
    EXPECT_EQ(readFileBytes(dir.path("prog/err.txt")), message + "79 x 30.\n");
  }
}

// Fewer colours: the current line must still stand out, and a terminal
// without an alternate screen is cleared on exit.
TEST_F(InteractiveTest, TheCurrentLineStandsOutWithFewerColours) {
  {
    // With the xterm terminal type only eight colours are available, so the escape sequences on
    // screen show which pair each line uses.
    TmuxSession session(dir.path("prog"), "./zarsearch", 80, 25, "xterm");
    ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));
    std::string screen = session.screenWithEscapes();
    // The current line black on light grey (white on light grey is not
    // visible with 8 colours); the others stay yellow on blue like the frame.
    EXPECT_NE(screen.find("\x1b[30m\x1b[47m1. Edit Configuration"), std::string::npos) << screen;
    EXPECT_NE(screen.find("\x1b[33m\x1b[44m\u2551 2. Index Area"), std::string::npos) << screen;
    session.send("Escape");
    EXPECT_TRUE(session.waitFor("EXIT=0"));
  }
  {
    // With vt100 there is no colour: only the current line is in reverse video (7m), and the text
    // must be gone from the screen after exit.
    TmuxSession session(dir.path("prog"), "./zarsearch", 80, 25, "vt100");
    ASSERT_TRUE(session.waitFor("ZAR Search Main Menu"));
    std::string screen = session.screenWithEscapes();
    EXPECT_NE(screen.find("7m1. Edit Configuration"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("7m2. Index Area"), std::string::npos) << screen;
    session.send("Escape");
    ASSERT_TRUE(session.waitFor("EXIT=0"));
    EXPECT_EQ(session.screen().find("ZAR Search"), std::string::npos) << session.screen();
  }
}

}  // namespace
