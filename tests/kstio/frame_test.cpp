// Frames: border and title, the shadow and its edges, show and hide.
#include "kstio/frame.h"

#include "tests/kstio/widget_fixture.h"

namespace {

// Box characters of code page 437, for expected rows.
const std::string TL = "\xC9", TR = "\xBB", BL = "\xC8", BR = "\xBC", H = "\xCD", V = "\xBA",
                  OPEN = "\xB5", CLOSE = "\xC6";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

class FrameTest : public WidgetTest {};

TEST_F(FrameTest, DrawsBorderTitleAndShadow) {
  fillPattern();
  MemoryScreen before;
  std::vector<std::uint8_t> all(4000);
  screen_.readCells(0, 0, 79, 24, all.data());
  before.writeCells(0, 0, 79, 24, all.data());

  Frame frame(2, 1, 11, 4);
  frame.setColours(15, 4);
  frame.setTitle("Hi");
  frame.draw();

  EXPECT_EQ(text(2, 1, 10), TL + H + OPEN + " Hi " + CLOSE + H + TR);
  EXPECT_EQ(text(2, 2, 10), V + std::string(8, ' ') + V);
  EXPECT_EQ(text(2, 4, 10), BL + repeat(H, 8) + BR);
  EXPECT_EQ(attributeAt(2, 1), 0x4F);
  EXPECT_EQ(attributeAt(6, 3), 0x4F);
  // The shadow keeps the characters under it; from the second row on they
  // turn dark grey on black. The first cell of the shadow row stays as it was.
  for (int x = 12; x <= 13; ++x) {
    EXPECT_EQ(screen_.cell(x, 1).attribute, before.cell(x, 1).attribute);
    for (int y = 2; y <= 5; ++y) {
      EXPECT_EQ(screen_.cell(x, y).character, before.cell(x, y).character);
      EXPECT_EQ(attributeAt(x, y), 0x08) << x << "," << y;
    }
  }
  EXPECT_EQ(attributeAt(2, 5), before.cell(2, 5).attribute);
  for (int x = 3; x <= 11; ++x) {
    EXPECT_EQ(screen_.cell(x, 5).character, before.cell(x, 5).character);
    EXPECT_EQ(attributeAt(x, 5), 0x08);
  }
  // Nothing else changed.
  EXPECT_EQ(screen_.cell(14, 2).attribute, before.cell(14, 2).attribute);
  EXPECT_EQ(screen_.cell(3, 6).attribute, before.cell(3, 6).attribute);
}

TEST_F(FrameTest, ShadowShrinksAtTheEdges) {
  struct Row {
    int right, bottom;
    int shadowWidth, shadowHeight;
  };
  const Row rows[] = {
      {77, 21, 2, 1},
      {78, 22, 1, 1},  // shadow row on row 23
      {79, 23, 0, 0},  // never on the status line
      {79, 24, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "right " << row.right << " bottom " << row.bottom);
    screen_.setAttribute(0x1F);
    screen_.clearRegion(0, 0, 79, 24);
    Frame frame(60, 18, row.right, row.bottom);
    EXPECT_EQ(frame.shadowWidth(), row.shadowWidth);
    EXPECT_EQ(frame.shadowHeight(), row.shadowHeight);
    frame.draw();
    EXPECT_EQ(text(row.right, row.bottom, 1), BR);
    for (int x = row.right + 1; x < 80; ++x) {
      EXPECT_EQ(attributeAt(x, row.bottom), x <= row.right + row.shadowWidth ? 0x08 : 0x1F);
    }
    if (row.bottom < 24) {
      EXPECT_EQ(attributeAt(61, row.bottom + 1), row.shadowHeight == 1 ? 0x08 : 0x1F);
    }
    if (row.bottom < 24) {
      EXPECT_EQ(attributeAt(61, 24), 0x1F);
    }
  }
}

TEST_F(FrameTest, LongTitlesAreCutToTheBorder) {
  const TestCase<std::string, std::string> cases[] = {
      {"Hi", OPEN + " Hi " + CLOSE + H},
      {"Fit", OPEN + " Fit " + CLOSE},
      {"Much too long", OPEN + " Muc " + CLOSE},
  };
  for (const auto& c : cases) {
    Frame frame(0, 0, 9, 3);
    frame.setTitle(c.input);
    frame.draw();
    EXPECT_EQ(text(0, 0, 10), TL + H + c.result + TR) << c.input;
  }
}

TEST_F(FrameTest, HideRestoresWhatShowCovered) {
  fillPattern();
  std::vector<std::uint8_t> before(4000), after(4000);
  screen_.readCells(0, 0, 79, 24, before.data());
  Frame frame;  // (19, 6)-(60, 12), yellow on blue
  frame.setTitle("Box");
  frame.show();
  EXPECT_TRUE(frame.shown());
  EXPECT_EQ(attributeAt(19, 6), 0x1E);
  EXPECT_EQ(attributeAt(62, 13), 0x08);
  frame.setGeometry(0, 0, 5, 5);  // hide uses the rectangle it saved
  frame.hide();
  EXPECT_FALSE(frame.shown());
  screen_.readCells(0, 0, 79, 24, after.data());
  EXPECT_EQ(before, after);
}

}  // namespace
