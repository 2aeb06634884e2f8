// Progress written into the screen: line ends, scrolling, and the stream.
#include "kstio/screen_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

TEST(ScreenSinkTest, APieceOfManyLinesLeavesTheScreenAsLineByLineDrawingDoes) {
  std::string piece;
  for (int i = 0; i < 200; ++i)  // short lines, and long ones that wrap
    piece += "Record: " + std::to_string(i) +
             std::string(static_cast<std::size_t>(i * 7 % 170), 'w') + "\n";
  for (std::size_t tail : {0, 30, 300}) {  // ends at a line end, or within a line
    SCOPED_TRACE(tail);
    const std::string text = piece + std::string(tail, 'x');
    MemoryScreen whole, byLine;
    for (MemoryScreen* screen : {&whole, &byLine}) {
      screen->setAttribute(0x1E);
      const std::string full(kScreenColumns * kScreenRows, 'o');  // every cell taken
      screen->writeChars(0, 0, kScreenColumns - 1, kScreenRows - 1,
                         reinterpret_cast<const std::uint8_t*>(full.data()));
      screen->setCursor(5, 0);
    }
    ScreenSink(&whole).write(text);
    ScreenSink lines(&byLine);
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
      lines.write(std::string_view(text).substr(at, end - at));
      at = end;
    }
    for (int row = 0; row < kScreenRows; ++row) {
      EXPECT_EQ(whole.row(row), byLine.row(row)) << "row " << row;
      for (int column = 0; column < kScreenColumns; ++column)
        ASSERT_EQ(whole.cell(column, row).attribute, byLine.cell(column, row).attribute);
    }
    EXPECT_EQ(whole.cursorColumn(), byLine.cursorColumn());
    EXPECT_EQ(whole.cursorRow(), byLine.cursorRow());
  }
}

}  // namespace
