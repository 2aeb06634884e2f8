// Progress written into the screen: line ends, scrolling, and the stream.
#include "kstio/screen_sink.h"

#include <gtest/gtest.h>

#include "kstio/indexing_screen.h"
#include "kstio/keyboard.h"
#include "kstio/memory_screen.h"
#include "tests/support/scripted_keyboard.h"

namespace {

// Counts refreshes.
class CountingScreen : public MemoryScreen {
 public:
  void refresh() override { ++refreshes; }
  int refreshes = 0;
};

TEST(ScreenSinkTest, ProgressScrollsThroughTheScreen) {
  CountingScreen screen;
  screen.setAttribute(0x0F);
  screen.clearRegion(0, 0, 79, 24);
  ScreenSink sink(&screen);
  ConsoleLog log;
  log.setSink(&sink, true);
  log << "Indexing Area: "
      << "MAIN" << ConsoleLog::endl;
  log << "Record: " << 1;
  log.flush();  // the paced stream hands text on a frame apart and when flushed
  EXPECT_EQ(screen.row(0).substr(0, 20), "Indexing Area: MAIN ");
  EXPECT_EQ(screen.row(1).substr(0, 10), "Record: 1 ");
  EXPECT_EQ(screen.cursorColumn(), 9);  // the line goes on with the next insertion
  for (int i = 2; i <= 30; ++i)
    log << " +WORD" << ConsoleLog::endl << "Record: " << i;
  log.flush();
  EXPECT_EQ(screen.row(24).substr(0, 10), "Record: 30");
  EXPECT_EQ(screen.row(23).substr(0, 16), "Record: 29 +WORD");
  EXPECT_EQ(screen.cell(0, 24).attribute, 0x0F);
  EXPECT_GE(screen.refreshes, 1);   // the first insertion shows at once...
  EXPECT_LT(screen.refreshes, 31);  // ...not each of the ~90 insertions: at most one a frame
  sink.finish();
  EXPECT_GE(screen.refreshes, 2);
  log.setSink(nullptr, false);
}

TEST(ScreenSinkTest, WithAStatusLineProgressScrollsAboveIt) {
  CountingScreen screen;
  screen.setAttribute(0x0F);
  screen.clearRegion(0, 0, 79, 24);
  ScreenSink sink(&screen, true);
  ConsoleLog log;
  log.setSink(&sink, true);
  log << "Indexing Area: "
      << "MAIN" << ConsoleLog::endl;
  int refreshes = screen.refreshes;
  log << "Indexing Directory: "
      << "QL000001";
  EXPECT_EQ(screen.refreshes, refreshes);  // within the frame
  log << ConsoleLog::endl;
  log.flush();                                 // as the indexer does after each such line
  EXPECT_EQ(screen.refreshes, refreshes + 1);  // the whole line: at once
  const std::string status = " Indexing Area: MAIN  Directory: QL000001";
  EXPECT_EQ(screen.row(24), status + std::string(80 - status.size(), ' '));
  EXPECT_EQ(screen.cell(0, 24).attribute, kStatusAttribute);
  // A record line longer than the screen is wide wraps inside the scrolling rows.
  for (int i = 1; i <= 40; ++i) {
    log << "Record: " << i;
    for (int w = 0; w < 20; ++w)
      log << " +WORD";
    log << ConsoleLog::endl;
  }
  log << "Aborted..." << ConsoleLog::endl;
  log.flush();
  EXPECT_EQ(screen.row(24), status + std::string(80 - status.size(), ' '));
  EXPECT_EQ(screen.row(22).substr(0, 11), "Aborted... ");
  EXPECT_EQ(screen.row(23), std::string(80, ' '));
  std::string continued = "RD";  // the 130-character line's last 50 characters
  for (int w = 0; w < 8; ++w)
    continued += " +WORD";
  EXPECT_EQ(screen.row(21), continued + std::string(30, ' '));
  EXPECT_EQ(screen.row(20).substr(0, 12), "Record: 40 +");
  EXPECT_EQ(sink.listings(), 1);
  EXPECT_EQ(sink.records(), 40);
  log.setSink(nullptr, false);
}

TEST(IndexingScreenTest, TheSummaryStaysUntilAKeyAndTheScreenComesBack) {
  MemoryScreen screen;
  setScreen(&screen);
  screen.drawDesktop("ZAR Search v1.000");
  ScreenImage before;
  screen.saveScreen(before);
  ScriptedKeyboard keys({'x'}, 27);
  setKeyboard(&keys);
  std::string shownAtKey;
  ConsoleSink* streamBefore = consoleLog().sink();
  {
    IndexingScreen progress;
    screen.setAttribute(0x0F);
    screen.clearRegion(0, 0, 79, 24);
    consoleLog() << "Indexing Area: "
                 << "MAIN" << ConsoleLog::endl;
    EXPECT_EQ(screen.shownRow(24).substr(70), "Esc Abort ");
    consoleLog() << "Indexing Directory: "
                 << "QL000001" << ConsoleLog::endl;
    consoleLog() << "Record: " << 1 << ConsoleLog::endl << "Record: " << 2 << ConsoleLog::endl;
    progress.finish(false);
    EXPECT_EQ(keys.keysRead(), 1);
    shownAtKey = screen.shownRow(24);
  }
  EXPECT_EQ(shownAtKey.substr(0, 33), " Done: 1 listing, 2 records, 0.0 ");
  EXPECT_EQ(shownAtKey.substr(63), "Any key Continue ");
  ScreenImage after;
  screen.saveScreen(after);
  EXPECT_EQ(after.cells, before.cells);
  EXPECT_EQ(consoleLog().sink(), streamBefore);
  setKeyboard(nullptr);
  setScreen(nullptr);
}

TEST(IndexingScreenTest, SummaryWords) {
  EXPECT_EQ(indexingSummary(false, 3, 1204, 0.42), "Done: 3 listings, 1204 records, 0.4 s");
  EXPECT_EQ(indexingSummary(true, 1, 1, 12.0), "Aborted: 1 listing, 1 record, 12.0 s");
}

}  // namespace
