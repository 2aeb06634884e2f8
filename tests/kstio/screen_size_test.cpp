// The screen at the terminal's size, and the key hints on its status line.
#include <gtest/gtest.h>

#include "kstio/memory_screen.h"
#include "kstio/menu.h"
#include "kstio/picklist.h"
#include "kstio/text_window.h"
#include "tests/kstio/widget_fixture.h"

namespace {

// The desktop's status text as drawDesktop builds it for this title: a blank, the title, then the
// notice; each check pads it with blanks to the screen's width.
const std::string kStatus = std::string(" ZAR Search v1.000") + kDesktopNotice;

TEST(ScreenSizeTest, TheDesktopFillsTheScreenAndWindowsKeepTheirPlaces) {
  // One size larger than 80 x 25, one a row shorter and one a column wider, so resize is tried
  // growing, losing a row and changing only the width.
  for (auto [columns, rows] : {std::pair{132, 43}, std::pair{80, 24}, std::pair{81, 25}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    MemoryScreen screen;
    screen.drawDesktop("ZAR Search v1.000");
    screen.setAttribute(0x1E);
    screen.setCursor(20, 8);
    screen.writeString("menu");
    screen.resize(columns, rows);
    EXPECT_EQ(screen.row(8).substr(20, 4), "menu");
    EXPECT_EQ(screen.cell(20, 8).attribute, 0x1E);
    // The desktop's corners above the status line, plus column 79 of row 23 % (rows - 1): for 24
    // rows that is 23 % 23 = 0, the top row, since row 23 is then the status line; for 25 and 43
    // rows it stays row 23.
    for (auto [x, y] : {std::pair{columns - 1, 0}, std::pair{0, rows - 2},
                        std::pair{columns - 1, rows - 2}, std::pair{79, 23 % (rows - 1)}}) {
      EXPECT_EQ(screen.cell(x, y).character, glyph::kLightShade) << x << "," << y;
      EXPECT_EQ(screen.cell(x, y).attribute, kDesktopAttribute) << x << "," << y;
    }
    // The status line moves to the new last row and is padded to the new width.
    EXPECT_EQ(screen.row(rows - 1), kStatus + std::string(columns - kStatus.size(), ' '));
    EXPECT_EQ(screen.cell(columns - 1, rows - 1).attribute, kStatusAttribute);
    // The widgets' rectangles are checked against the new size.
    EXPECT_TRUE(screen.validRectangle(0, 0, columns - 1, rows - 1));
    // A rectangle reaching one column or one row past the new edges is refused.
    EXPECT_FALSE(screen.validRectangle(0, 0, columns, rows - 1));
    EXPECT_FALSE(screen.validRectangle(0, 0, columns - 1, rows));
  }
}

TEST(ScreenSizeTest, AProgressScreenKeepsItsCurrentLineWhenItLosesARow) {
  MemoryScreen screen;
  screen.setAttribute(0x0F);
  screen.clearRegion(0, 0, 79, 24);
  // A cleared screen is no desktop, so resize keeps the cells in place instead of drawing a
  // desktop at the new size.
  EXPECT_FALSE(screen.showsDesktop());
  for (int i = 0; i < 30; ++i)
    screen.writeTeletype("line " + std::to_string(i) + "\r\n");
  screen.writeTeletype("current");
  screen.resize(80, 24);
  EXPECT_EQ(screen.cursorRow(), 23);
  EXPECT_EQ(screen.row(23).substr(0, 8), "current ");
  EXPECT_EQ(screen.row(22).substr(0, 8), "line 29 ");
  // Growing adds rows and columns at the bottom and right, so row 23 keeps "current".
  screen.resize(100, 30);  // grows with blanks in the screen's colours
  EXPECT_EQ(screen.row(29), std::string(100, ' '));
  EXPECT_EQ(screen.cell(99, 0).attribute, 0x0F);
  EXPECT_EQ(screen.row(23).substr(0, 8), "current ");
}

// An 80 x 25 desktop image restored onto a 132 x 43 screen: the desktop is drawn at the new size
// and the image's cells go over it, so row 24, the old status line, shows shade.
TEST(ScreenSizeTest, AnImageOfAnotherSizeComesBackOverTheDesktop) {
  MemoryScreen screen;
  screen.drawDesktop("ZAR Search v1.000");
  screen.setCursor(2, 2);
  screen.writeString("list");
  ScreenImage image;
  screen.saveScreen(image);
  screen.setAttribute(0x0F);
  screen.clearRegion(0, 0, 79, 24);
  screen.resize(132, 43);
  screen.restoreScreen(image);
  EXPECT_TRUE(screen.showsDesktop());
  EXPECT_EQ(screen.row(2).substr(2, 4), "list");
  EXPECT_EQ(screen.cell(131, 24).character, glyph::kLightShade);  // not the old status line
  EXPECT_EQ(screen.row(42).substr(0, kStatus.size()), kStatus);
}

// A hint is drawn into what shownRow returns, not into the cells; kStatus is 53 characters here,
// so the blank tail is 27 columns and the 22-character hint sits right-aligned with one blank
// after it.
TEST(ScreenSizeTest, TheHintFillsTheStatusLinesBlankTailOnly) {
  MemoryScreen screen;
  setScreen(&screen);
  screen.drawDesktop("ZAR Search v1.000");
  {
    KeyHint hint("Enter Select  Esc Exit");
    EXPECT_EQ(screen.shownRow(24), kStatus + std::string(4, ' ') + "Enter Select  Esc Exit ");
    EXPECT_EQ(screen.row(24), kStatus + std::string(27, ' '));  // not part of the cells
    // The insert marker takes the last columns of the tail and pushes the inner hint left of it.
    screen.setInsertMarker(true);
    {
      KeyHint inner("Ins Insert  Esc Done");
      EXPECT_EQ(screen.shownRow(24).substr(53), " Ins Insert  Esc Done  INS ");
    }
    screen.setInsertMarker(false);
    EXPECT_EQ(screen.shownRow(24).substr(57), "Enter Select  Esc Exit ");
    // A hint that does not fit the blank tail, or a last row that is no status line: nothing.
    screen.setKeyHint(std::string(26, 'h'));
    EXPECT_EQ(screen.shownRow(24), screen.row(24));
    screen.setKeyHint("Esc Exit");
    // After the clear, the last row holds no status text, so even a short hint is not shown.
    screen.clearRegion(0, 0, 79, 24);
    EXPECT_EQ(screen.shownRow(24), std::string(80, ' '));
  }
  // Once the outer hint is gone, no hint is left set.
  EXPECT_EQ(screen.keyHint(), "");
  setScreen(nullptr);
}

// Records the status line as shown each time a key is asked for.
class HintWatchingKeyboard : public ScriptedKeyboard {
 public:
  HintWatchingKeyboard(MemoryScreen& screen, std::vector<int> keys)
      : ScriptedKeyboard(std::move(keys), 27), screen_(screen) {}
  // Keeps columns 53 onward, the blank tail where hints are drawn, as they look at each key
  // request.
  int getKey(bool poll) override {
    shown.push_back(screen_.shownRow(24).substr(53));
    return ScriptedKeyboard::getKey(poll);
  }
  std::vector<std::string> shown;

 private:
  MemoryScreen& screen_;
};

// The four keys meet four screens: '1' is read by the menu and opens the list item, 27 leaves the
// pick list, 'y' answers the question, and the last 27 leaves the menu; each screen shows its own
// hint while it waits.
TEST(ScreenSizeTest, EachScreenNamesItsKeys) {
  MemoryScreen screen;
  setScreen(&screen);
  screen.drawDesktop("ZAR Search v1.000");
  struct Source : PickSource {
    std::string text = "MAIN";
    const std::string& entryText(std::int32_t) override { return text; }
  };
  struct ListItem : MenuItem {
    ListItem() : MenuItem("List") {}
    int run() override {
      PickList list(2, 2, 12, 18, std::make_unique<Source>());
      list.run(1, 1, 1);
      FramedTextWindow window(28, 4, 50, 6);
      window.show();
      askYesNo(window, "Sure? ");
      window.hide();
      return 0;
    }
  } item;
  Menu menu(20, 8, 40, 14, 1);
  menu.addItem(item);
  HintWatchingKeyboard keys(screen, {'1', 27, 'y', 27});
  setKeyboard(&keys);
  menu.run();
  setKeyboard(nullptr);
  setScreen(nullptr);
  const std::string pad(4, ' ');
  ASSERT_EQ(keys.shown.size(), 4u);
  EXPECT_EQ(keys.shown[0], pad + "Enter Select  Esc Exit ");
  EXPECT_EQ(keys.shown[1], pad + "Enter Select  Esc Back ");
  // The shorter Y/N hint is right-aligned too, so it starts 11 columns further right.
  EXPECT_EQ(keys.shown[2], pad + std::string(11, ' ') + "Y Yes  N No ");
  EXPECT_EQ(keys.shown[3], pad + "Enter Select  Esc Exit ");
}

}  // namespace
