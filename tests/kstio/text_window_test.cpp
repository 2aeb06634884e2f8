// Text windows: wrapping, scrolling inside the area, tabs and line ends,
// reading a key with its echo, and leaving the screen state as it was.
#include "kstio/text_window.h"

#include "tests/kstio/widget_fixture.h"

namespace {

class TextWindowTest : public WidgetTest {};

TEST_F(TextWindowTest, WritesWrapAtTheRightEdge) {
  struct Row {
    std::vector<std::string> writes;
    std::vector<std::string> lines;  // rows 2-4, columns 10-12
    int column, row;
  };
  const Row rows[] = {
      {{"abc"}, {"abc", "   ", "   "}, 0, 1},  // a text that fills the line wraps at once
      {{"ab"}, {"ab ", "   ", "   "}, 2, 0},
      {{"ab", "cde"}, {"abc", "de ", "   "}, 2, 1},
      {{"abcdefgh"}, {"abc", "def", "gh "}, 2, 2},
      {{"abcdefghijk"}, {"def", "ghi", "jk "}, 2, 2},  // scrolled twice
      {{"abc\r\nde"}, {"abc", "   ", "de "}, 2, 2},    // the wrap, then the line feed
      {{"ab\r\ncd"}, {"ab ", "cd ", "   "}, 2, 1},
      {{"a\n\nb"}, {"a  ", "   ", "b  "}, 1, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.writes));
    screen_.clearRegion(0, 0, 79, 24);
    TextWindow window(10, 2, 12, 4);
    for (const std::string& text : row.writes)
      window.write(text);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(text(10, 2 + i, 3), row.lines[i]) << i;
    EXPECT_EQ(window.column(), row.column);
    EXPECT_EQ(window.row(), row.row);
  }
}

TEST_F(TextWindowTest, TabsStopEveryEightColumnsFromWhereTheCallStarted) {
  const TestCase<std::pair<int, std::string>, std::string> cases[] = {
      {{5, "\tx"},
       "     "
       "   x"},  // column 5: three blanks
      {{8, "\tx"},
       "        "
       "        x"},
      {{0, "ab\tc"}, "ab      c"},
      {{0, "ab\ncd\tx"}, "cd   x"},  // counted from the call's start, across the line feed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.second);
    screen_.clearRegion(0, 0, 79, 24);
    TextWindow window(0, 0, 39, 5);
    window.write(std::string(static_cast<std::size_t>(c.input.first), ' '));
    window.write(c.input.second);
    EXPECT_EQ(text(0, window.row(), static_cast<int>(c.result.size())), c.result);
  }
}

TEST_F(TextWindowTest, ScrollingStaysInsideTheWindow) {
  fillPattern();
  std::string outside = text(0, 1, 80);
  FramedTextWindow window(10, 2, 14, 3);
  window.setColours(15, 2);
  window.show();
  window.clear();
  window.write("one\ntwo\nthre");
  EXPECT_EQ(text(10, 2, 5), "two  ");
  EXPECT_EQ(text(10, 3, 5), "thre ");
  EXPECT_EQ(attributeAt(14, 3), 0x2F);  // the new line is blank in the window's colours
  EXPECT_EQ(text(9, 2, 1), "\xBA");     // the frame stays
  EXPECT_EQ(text(15, 3, 1), "\xBA");
  EXPECT_EQ(text(9, 1, 7), "\xC9\xCD\xCD\xCD\xCD\xCD\xBB");
  window.hide();
  EXPECT_EQ(text(0, 1, 80), outside);
}

TEST_F(TextWindowTest, DrawingLeavesTheScreenStateAlone) {
  screen_.setAttribute(0x5A);
  screen_.setCursor(70, 20);
  screen_.setCursorShape(cursor::kHidden);
  TextWindow window(0, 0, 9, 2);
  window.clear();
  window.write("hello\nworld");
  script({'y'});
  window.readKey(std::make_unique<KeyPrompt>("YNyn"));
  EXPECT_EQ(screen_.attribute(), 0x5A);
  EXPECT_EQ(screen_.cursorColumn(), 70);
  EXPECT_EQ(screen_.cursorRow(), 20);
  EXPECT_EQ(screen_.cursorShape(), cursor::kHidden);
  EXPECT_EQ(attributeAt(0, 0), 0x1E);  // yellow on blue by default
}

TEST_F(TextWindowTest, ReadKeyEchoesAcceptedLettersAndDigits) {
  struct Row {
    std::string allowed;
    std::vector<int> keys;
    int result;
    std::string shown;
  };
  const Row rows[] = {
      {"YNyn", {key::kEscape, 'x', 'n'}, 'n', "Go? n"},  // everything else ignored
      {"YNyn", {'Y'}, 'Y', "Go? Y"},
      {"\r7", {key::kEnter}, key::kEnter, "Go?  "},  // Enter is not echoed
      {"\r7", {'7'}, '7', "Go? 7"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.allowed + " " + testing::PrintToString(row.keys));
    FramedTextWindow window(20, 10, 40, 12);
    window.show();
    window.clear();
    window.write("Go? ");
    script(row.keys);
    EXPECT_EQ(window.readKey(std::make_unique<KeyPrompt>(row.allowed)), row.result);
    EXPECT_EQ(seenState().cursorColumn, 24);              // waiting at the write position,
    EXPECT_EQ(seenState().cursorShape, cursor::kNormal);  // with a normal cursor
    EXPECT_EQ(text(20, 10, 5), row.shown);
    EXPECT_EQ(window.column(), 4);  // the echo does not move the position
    window.hide();
  }
}

TEST_F(TextWindowTest, FramedWindowColoursFrameAndText) {
  FramedTextWindow window(2, 3, 77, 8);
  window.setColours(15, 3);
  window.setTitle("Settings");
  window.show();
  window.clear();
  EXPECT_EQ(text(1, 2, 14), "\xC9\xCD\xB5 Settings \xC6");
  EXPECT_EQ(attributeAt(1, 2), 0x3F);
  EXPECT_EQ(attributeAt(40, 5), 0x3F);
  EXPECT_EQ(attributeAt(79, 9), 0x08);  // a one-column shadow at column 79
  window.hide();
}

}  // namespace
