// The memory screen: colours, text output and its cursor rule, teletype
// output, rectangles, saving and restoring, the desktop.
#include <gtest/gtest.h>

#include "kstio/memory_screen.h"
#include "tests/support/test_case.h"

namespace {

// The attribute byte keeps the foreground in its low four bits, the background in the next three
// and blink in the top bit; 0x1E with background 15 keeps only 15 & 7 = 7, giving 0x7E, while
// foreground 0x8C also sets the top bit, giving 0x9C.
TEST(ScreenTest, SettingAColourKeepsTheOtherParts) {
  struct Row {
    std::uint8_t before;
    bool foreground;
    int colour;
    std::uint8_t after;
  };
  const Row rows[] = {
      // before  which       colour  after
      {0x1F, true, 14, 0x1E},    // yellow on blue
      {0x1E, false, 4, 0x4E},    // red background, yellow kept
      {0x9E, false, 2, 0xAE},    // blink kept
      {0x1E, true, 0x8C, 0x9C},  // foreground carries the blink bit
      {0x1E, false, 15, 0x7E},   // background has three bits
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "before " << int(row.before) << " colour " << row.colour);
    MemoryScreen screen;
    screen.setAttribute(row.before);
    if (row.foreground) {
      screen.setForeground(row.colour);
    } else {
      screen.setBackground(row.colour);
    }
    EXPECT_EQ(screen.attribute(), row.after);
  }
}

// writeString puts each character in the next cell and wraps into the next row, but the cursor's
// column counts on modulo 80 on its own row: "wxyz" from (78, 3) leaves it at (82 % 80, 3) = (2,
// 3).
TEST(ScreenTest, WriteTextWrapsButLeavesTheCursorOnItsRow) {
  struct Row {
    int column, row;
    std::string text;
    int cursorColumn, cursorRow;
  };
  const Row rows[] = {
      {0, 0, "abc", 3, 0},
      {78, 3, "wxyz", 2, 3},  // y and z go to row 4, the cursor stays on row 3
      {0, 5, std::string(80, 'q'), 0, 5},
      {77, 24, "12345", 2, 24},  // 4 and 5 fall off the end of the screen
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    MemoryScreen screen;
    screen.setAttribute(0x1E);
    screen.setCursor(row.column, row.row);
    screen.writeString(row.text);
    EXPECT_EQ(screen.cursorColumn(), row.cursorColumn);
    EXPECT_EQ(screen.cursorRow(), row.cursorRow);
    // The first written cell as an index into the 80 x 25 = 2000 cells; fit stops at the last
    // cell, so from (77, 24) start is 1997 and only 3 characters are checked.
    std::size_t start = static_cast<std::size_t>(row.row * 80 + row.column);
    std::size_t fit = std::min(row.text.size(), 2000 - start);
    for (std::size_t i = 0; i < fit; ++i) {
      const auto& cell =
          screen.cell(static_cast<int>((start + i) % 80), static_cast<int>((start + i) / 80));
      EXPECT_EQ(cell.character, row.text[i]);
      EXPECT_EQ(cell.attribute, 0x1E);
    }
  }
  // A fresh screen with the default attribute, to see that the two characters past the last cell
  // are dropped rather than written at the top.
  MemoryScreen screen;
  screen.setCursor(77, 24);
  screen.writeString("12345");
  EXPECT_EQ(screen.row(24).substr(77), "123");
  EXPECT_EQ(screen.row(0).substr(0, 2), "  ");  // nothing wrapped to the top
}

// "abc\bX\rZ\n" traced: backspace steps back to column 2, X overwrites c, carriage return goes to
// column 0, Z overwrites a, line feed goes down a row at column 1; cells keep the 0x1F from the
// clear although the attribute is then 0x07.
TEST(ScreenTest, TeletypeActsLikeATerminal) {
  MemoryScreen screen;
  screen.setAttribute(0x1F);
  screen.clearRegion(0, 0, 79, 24);
  screen.setAttribute(0x07);
  screen.setCursor(0, 0);
  screen.writeTeletype("abc\bX\rZ\n");
  EXPECT_EQ(screen.row(0).substr(0, 4), "ZbX ");
  EXPECT_EQ(screen.cell(0, 0).attribute, 0x1F);  // written cells keep their attribute
  EXPECT_EQ(screen.cursorColumn(), 1);           // line feed alone keeps the column
  EXPECT_EQ(screen.cursorRow(), 1);
  // Bells are counted and take no cell, so m lands in column 1 of row 1.
  screen.writeTeletype("\a\am");
  EXPECT_EQ(screen.bells(), 2);
  EXPECT_EQ(screen.row(1).substr(0, 3), " m ");

  // Wrap at column 80, and scroll at the bottom with blanks in the current attribute.
  screen.setCursor(78, 24);
  // p and q fill columns 78 and 79, r wraps past the last row, the screen scrolls up once and r
  // starts the new bottom row with cursor (1, 24).
  screen.writeTeletype("pqr");
  EXPECT_EQ(screen.row(23).substr(78), "pq");
  EXPECT_EQ(screen.row(24).substr(0, 2), "r ");
  EXPECT_EQ(screen.cell(5, 24).attribute, 0x07);
  EXPECT_EQ(screen.row(0).substr(0, 3), " m ");  // row 1 moved up
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.cursorRow(), 24);
}

TEST(ScreenTest, NewLinesAndLineFeedScrollAtTheBottom) {
  MemoryScreen screen;
  screen.setCursor(5, 22);
  screen.writeString("top");
  screen.setCursor(7, 23);
  // The line feed from row 23 needs no scroll and keeps column 7; the two new lines at the bottom
  // scroll twice and go to column 0, so "top" moves from row 22 to row 20.
  screen.lineFeed(1);
  EXPECT_EQ(screen.cursorColumn(), 7);
  EXPECT_EQ(screen.cursorRow(), 24);
  screen.newLines(2);
  EXPECT_EQ(screen.cursorColumn(), 0);
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.row(20).substr(5, 3), "top");
}

// A rectangle is valid only with 0 <= left <= right <= 79 and 0 <= top <= bottom <= 24; refused
// calls return false and leave every row blank.
TEST(ScreenTest, RectangleOperationsRefuseInvalidRectangles) {
  const TestCase<std::array<int, 4>, bool> cases[] = {
      {{0, 0, 79, 24}, true}, {{5, 5, 5, 5}, true},  {{80, 0, 80, 0}, false},
      {{0, 0, 80, 0}, false}, {{6, 0, 5, 0}, false}, {{0, 25, 0, 25}, false},
      {{0, 0, 0, 25}, false}, {{0, 6, 0, 5}, false}, {{-1, 0, 3, 0}, false},
  };
  for (const auto& c : cases) {
    auto [left, top, right, bottom] = c.input;
    SCOPED_TRACE(testing::Message() << left << "," << top << "," << right << "," << bottom);
    MemoryScreen screen;
    std::vector<std::uint8_t> buffer(4000, 'x');
    EXPECT_EQ(screen.writeChars(left, top, right, bottom, buffer.data()), c.result);
    EXPECT_EQ(screen.writeCells(left, top, right, bottom, buffer.data()), c.result);
    EXPECT_EQ(screen.readCells(left, top, right, bottom, buffer.data()), c.result);
    if (!c.result) {
      for (int y = 0; y < 25; ++y)
        EXPECT_EQ(screen.row(y), std::string(80, ' '));
    }
  }
}

// writeChars takes one byte per cell, row by row, in the current attribute; readCells gives a
// character and attribute pair per cell, so a 2 x 2 rectangle reads 8 bytes, and writeCells puts
// such pairs back.
TEST(ScreenTest, CellsGoOutAndComeBackRowByRow) {
  MemoryScreen screen;
  screen.setAttribute(0x4E);
  const std::uint8_t chars[] = {'a', 'b', 'c', 'd', 'e', 'f'};
  ASSERT_TRUE(screen.writeChars(10, 3, 12, 4, chars));
  EXPECT_EQ(screen.row(3).substr(10, 3), "abc");
  EXPECT_EQ(screen.row(4).substr(10, 3), "def");
  std::uint8_t cells[12];
  ASSERT_TRUE(screen.readCells(11, 3, 12, 4, cells));
  const std::uint8_t expected[] = {'b', 0x4E, 'c', 0x4E, 'e', 0x4E, 'f', 0x4E};
  EXPECT_TRUE(std::equal(expected, expected + 8, cells));
  ASSERT_TRUE(screen.writeCells(0, 0, 1, 1, cells));
  EXPECT_EQ(screen.row(0).substr(0, 2), "bc");
  EXPECT_EQ(screen.row(1).substr(0, 2), "ef");
}

TEST(ScreenTest, ScrollUpMovesOnlyTheRectangle) {
  MemoryScreen screen;
  for (int y = 0; y < 5; ++y) {
    screen.setCursor(0, y);
    screen.writeString(std::string(10, static_cast<char>('0' + y)));
  }
  // Arguments are the rectangle, the line count and the fill attribute: columns 2-5 of rows 1-3
  // move up one row, their bottom row is blanked in 0x17, and cells outside the rectangle stay.
  screen.scrollUp(2, 1, 5, 3, 1, 0x17);
  EXPECT_EQ(screen.row(0).substr(0, 10), "0000000000");
  EXPECT_EQ(screen.row(1).substr(0, 10), "1122221111");
  EXPECT_EQ(screen.row(2).substr(0, 10), "2233332222");
  EXPECT_EQ(screen.row(3).substr(0, 10), "33    3333");
  EXPECT_EQ(screen.cell(2, 3).attribute, 0x17);
  EXPECT_EQ(screen.row(4).substr(0, 10), "4444444444");
  // Seven lines in a five-row rectangle leave every row blank.
  screen.scrollUp(0, 0, 9, 4, 7, 0x07);  // more lines than rows: all blank
  EXPECT_EQ(screen.row(4).substr(0, 10), std::string(10, ' '));
}

// Cleared cells take the current attribute and the cursor goes to the rectangle's top-left corner,
// (3, 0).
TEST(ScreenTest, ClearRegionBlanksAndHomesTheCursor) {
  MemoryScreen screen;
  screen.setCursor(0, 0);
  screen.writeString(std::string(80, '#'));
  screen.setAttribute(0x2F);
  screen.clearRegion(3, 0, 5, 2);
  EXPECT_EQ(screen.row(0).substr(0, 8), "###   ##");
  EXPECT_EQ(screen.cell(4, 2).attribute, 0x2F);
  EXPECT_EQ(screen.cursorColumn(), 3);
  EXPECT_EQ(screen.cursorRow(), 0);
}

// Three of the shapes read back as written; 0x2607 reads as 0x2000 and 0x0507 as 0x0607.
TEST(ScreenTest, CursorShapeReadsAsOneOfThree) {
  const TestCase<std::uint16_t, std::uint16_t> cases[] = {
      {7, 7}, {0x0607, 0x0607}, {0x2000, 0x2000}, {0x2607, 0x2000}, {0x0507, 0x0607}};
  for (const auto& c : cases) {
    MemoryScreen screen;
    screen.setCursorShape(c.input);
    EXPECT_EQ(screen.cursorShape(), c.result) << c.input;
  }
}

// A saved image brings back the cells with their attributes, the current attribute, the cursor
// position and its shape; (40, 20) keeps the fresh screen's 0x07 over the desktop drawn meanwhile.
TEST(ScreenTest, RestoreScreenUndoesEverything) {
  MemoryScreen screen;
  screen.setAttribute(0x1E);
  screen.setCursor(0, 0);
  screen.writeString("keep me");
  screen.setCursor(12, 7);
  screen.setCursorShape(cursor::kBlock);
  ScreenImage image;
  screen.saveScreen(image);

  screen.setAttribute(0x40);
  screen.clearRegion(0, 0, 79, 24);
  screen.drawDesktop("Other");
  screen.setCursorShape(cursor::kHidden);
  screen.setCursor(1, 1);

  screen.restoreScreen(image);
  EXPECT_EQ(screen.row(0).substr(0, 8), "keep me ");
  EXPECT_EQ(screen.cell(0, 0).attribute, 0x1E);
  EXPECT_EQ(screen.cell(40, 20).attribute, 0x07);
  EXPECT_EQ(screen.attribute(), 0x1E);
  EXPECT_EQ(screen.cursorColumn(), 12);
  EXPECT_EQ(screen.cursorRow(), 7);
  EXPECT_EQ(screen.cursorShape(), cursor::kBlock);
}

// The status line is a blank, the title cut to 27 characters, then the notice, padded to 80; with
// at most 52 characters of notice, 1 + 27 + 52 fits in 80 columns. Rows 0-23 are shade in 0x79,
// the status row is 0x74.
TEST(ScreenTest, DesktopShowsTheTitleAndTheNotice) {
  const std::string notice = kDesktopNotice;
  ASSERT_LE(notice.size(), 52u);
  const TestCase<std::string, std::string> cases[] = {
      {"ZAR Search v1.000", " ZAR Search v1.000" + notice},
      {"", " " + notice},
      // 30 characters: a blank and the first 27, then the notice.
      {"123456789012345678901234567890", " 123456789012345678901234567" + notice},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    MemoryScreen screen;
    screen.drawDesktop(c.input.c_str());
    std::string status = c.result;
    status.resize(80, ' ');
    EXPECT_EQ(screen.row(24), status);
    EXPECT_EQ(screen.row(0), std::string(80, '\xB0'));
    EXPECT_EQ(screen.row(23), std::string(80, '\xB0'));
    EXPECT_EQ(screen.cell(79, 23).attribute, 0x79);
    EXPECT_EQ(screen.cell(0, 24).attribute, 0x74);
    EXPECT_EQ(screen.cell(79, 24).attribute, 0x74);
  }
}

TEST(ScreenTest, DesktopWithoutTitleKeepsTheStatusText) {
  MemoryScreen screen;
  screen.drawDesktop("First");
  screen.clearRegion(0, 0, 79, 24);
  // Without a title, drawDesktop reuses the status text of the last title, even after the screen
  // was cleared.
  screen.drawDesktop(nullptr);
  EXPECT_EQ(screen.row(24).substr(0, 7), " First ");
  EXPECT_EQ(screen.statusText(), std::string(" First") + kDesktopNotice);
}

// screen() returns the replacement while it is set; setScreen(nullptr) brings back the one
// returned before.
TEST(ScreenTest, TheProcessWideScreenCanBeReplaced) {
  Screen& standard = screen();
  MemoryScreen mine;
  setScreen(&mine);
  EXPECT_EQ(&screen(), &mine);
  setScreen(nullptr);
  EXPECT_EQ(&screen(), &standard);
}

}  // namespace
