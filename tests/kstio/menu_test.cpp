// Menus: layout and colours, choosing by digit, arrows and Enter, Escape.
#include "kstio/menu.h"

#include "tests/kstio/widget_fixture.h"

namespace {

// Records each run; the first item clears the whole screen, like a screen of its own.
class RecordingItem : public MenuItem {
 public:
  RecordingItem(std::string label, std::string& log, char tag)
      : MenuItem(std::move(label)), log_(log), tag_(tag) {}
  int run() override {
    log_ += tag_;
    screen().setAttribute(0x07);
    screen().clearRegion(0, 0, 79, 24);
    return 5;
  }

 private:
  std::string& log_;
  char tag_;
};

class MenuTest : public WidgetTest {
 protected:
  MenuTest() {
    screen_.drawDesktop("Title v1.000");
    menu_.setTitle("Main Menu");
    menu_.addItem(first_);
    menu_.addItem(second_);
    menu_.addItem(third_);
  }

  // The line of item k as shown.
  std::string line(int k) { return text(22, 9 + k, 20); }
  bool highlighted(int k) { return attributeAt(22, 9 + k) == 0x7F; }

  std::string log_;
  RecordingItem first_{"Edit", log_, 'E'}, second_{"Index", log_, 'I'}, third_{"All", log_, 'A'};
  Menu menu_{20, 8, 40, 14, 1};
};

TEST_F(MenuTest, KeysChooseItems) {
  struct Row {
    std::vector<int> keys;
    std::string ran;
    int highlightedAtEnd;
  };
  const Row rows[] = {
      {{}, "", 1},
      {{'3'}, "A", 3},                            // a digit runs at once
      {{'4', '0', 'x', 'E', key::kHome}, "", 1},  // ignored keys
      {{key::kDown, key::kEnter}, "I", 2},
      {{key::kUp}, "", 3},              // from the first to the last
      {{key::kUp, key::kDown}, "", 1},  // from the last to the first
      {{'2', key::kEnter, key::kDown, key::kEnter}, "IIA", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.keys));
    log_.clear();
    script(row.keys);
    EXPECT_EQ(menu_.run(), 27);
    EXPECT_EQ(log_, row.ran);
    for (int k = 1; k <= 3; ++k)
      EXPECT_EQ(highlighted(k), k == row.highlightedAtEnd) << k;
    EXPECT_EQ(menu_.currentNumber(), row.highlightedAtEnd);
  }
}

TEST_F(MenuTest, PaintsFrameItemsAndDesktop) {
  script({'1'});  // the item clears the screen; the menu paints everything again
  menu_.run();
  EXPECT_EQ(log_, "E");
  EXPECT_EQ(text(20, 8, 40), "\xC9\xCD\xB5 Main Menu \xC6" + std::string(24, '\xCD') + "\xBB");
  EXPECT_EQ(text(20, 9, 40), "\xBA" + std::string(38, ' ') + "\xBA");
  EXPECT_EQ(line(1), "1. Edit             ");
  EXPECT_EQ(line(2), "2. Index            ");
  EXPECT_EQ(line(3), "3. All              ");
  EXPECT_EQ(text(20, 13, 40), "\xBA" + std::string(38, ' ') + "\xBA");
  EXPECT_EQ(text(20, 14, 1), "\xC8");
  EXPECT_EQ(text(0, 0, 3), "\xB0\xB0\xB0");
  EXPECT_EQ(text(0, 24, 14), " Title v1.000 ");
  // Only the written text of a line is highlighted; the rest keeps the frame fill.
  EXPECT_EQ(attributeAt(22, 10), 0x7F);
  EXPECT_EQ(attributeAt(28, 10), 0x7F);
  EXPECT_EQ(attributeAt(29, 10), 0x1E);
  EXPECT_EQ(attributeAt(22, 11), 0x1E);
  EXPECT_EQ(attributeAt(60, 9), 0x08);  // shadow
  EXPECT_EQ(screen_.cursorShape(), cursor::kHidden);
}

TEST_F(MenuTest, EscapeLeavesTheMenuOnScreenWithoutRepainting) {
  script({key::kDown});
  menu_.run();
  screen_.setCursor(0, 0);
  screen_.writeString("mark");
  script({});
  EXPECT_EQ(menu_.run(), 27);
  EXPECT_EQ(text(0, 0, 4), "\xB0\xB0\xB0\xB0");  // the run paints once on entry
  script({key::kEscape, '1'});
  menu_.run();
  EXPECT_EQ(log_, "");
}

TEST_F(MenuTest, AnEmptyMenuOnlyWaitsForEscape) {
  Menu empty(10, 5, 20, 14, 1);
  script({key::kEnter, key::kDown, '1'});
  EXPECT_EQ(empty.run(), 27);
  EXPECT_EQ(text(10, 8, 1), "\xC8");  // frame of rows 5-8
}

}  // namespace
