// Progress written into the screen: line ends, scrolling, and the stream.
#include "kstio/screen_sink.h"

#include <gtest/gtest.h>

#include "kstio/memory_screen.h"

namespace {

// Counts refreshes.
class CountingScreen : public MemoryScreen {
 public:
  void refresh() override { ++refreshes; }
  int refreshes = 0;
};

TEST(ScreenSinkTest, ProgressScrollsThroughTheScreenAFrameAtATime) {
  CountingScreen screen;
  screen.setAttribute(0x0F);
  screen.clearRegion(0, 0, 79, 24);
  ScreenSink sink(&screen);
  ConsoleLog log;
  log.setSink(&sink, true);
  log << "Indexing Area: "
      << "MAIN" << ConsoleLog::endl;  // the first line end is due: shown at once
  EXPECT_EQ(screen.row(0).substr(0, 20), "Indexing Area: MAIN ");
  EXPECT_EQ(screen.refreshes, 1);
  log << "Record: " << 1;
  log.flush();
  EXPECT_EQ(screen.row(1).substr(0, 10), "Record: 1 ");
  EXPECT_EQ(screen.cursorColumn(), 9);  // the line goes on with the next insertion
  for (int i = 2; i <= 30; ++i)
    log << " +WORD" << ConsoleLog::endl << "Record: " << i;
  EXPECT_LT(screen.refreshes, 30);  // not a refresh a line: at most one a frame
  log.flush();
  EXPECT_EQ(screen.row(24).substr(0, 10), "Record: 30");
  EXPECT_EQ(screen.row(23).substr(0, 16), "Record: 29 +WORD");
  EXPECT_EQ(screen.cell(0, 24).attribute, 0x0F);
  sink.finish();
  EXPECT_GE(screen.refreshes, 2);
  log.setSink(nullptr, false);
}

}  // namespace
