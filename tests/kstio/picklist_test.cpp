// Pick lists: moving the highlight, page arithmetic, letter search, leaving
// the screen as it was, and entries read from a table.
#include "kstio/picklist.h"

#include "kstbase/check.h"
#include "tests/kstio/widget_fixture.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/temp_dir.h"

namespace {

const char* const kNato[] = {"Alpha",   "Bravo", "Charlie", "Delta",    "Echo",
                             "Foxtrot", "Golf",  "Hotel",   "India",    "Juliet",
                             "Kilo",    "Lima",  "Mike",    "November", "Oscar"};

class ListSource : public PickSource {
 public:
  explicit ListSource(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  const std::string& entryText(std::int32_t number) override { return texts_.at(number - 1); }

 private:
  std::vector<std::string> texts_;
};

std::unique_ptr<PickSource> nato(int count) {
  return std::make_unique<ListSource>(std::vector<std::string>(kNato, kNato + count));
}

// "Entry 1" ... "Entry n".
std::unique_ptr<PickSource> numbered(int count) {
  std::vector<std::string> texts;
  for (int i = 1; i <= count; ++i)
    texts.push_back("Entry " + std::to_string(i));
  return std::make_unique<ListSource>(texts);
}

class PickListTest : public WidgetTest {
 protected:
  // The list of the area picker: (2, 2), 12 wide; line i on row 3 + i.
  // As shown while the list waited for its last key.
  std::string line(int i) { return seenText(3, 3 + i, 12); }
  int highlightedLine() {
    int found = -1;
    for (int i = 0; i < 18; ++i) {
      if (seenAttribute(3, 3 + i) == 0x7E)
        found = i;
    }
    return found;
  }
};

TEST_F(PickListTest, KeysMoveTheHighlight) {
  // Ten entries, "Alpha" to "Juliet", in a box of five rows; start on 1.
  const TestCase<std::vector<int>, int> cases[] = {
      {{}, 1},
      {{key::kDown}, 2},
      {{key::kDown, key::kUp}, 1},
      {{key::kUp}, 1},  // nothing above the first entry
      {{key::kPgDn}, 6},
      {{key::kPgDn, key::kPgDn}, 10},  // stops on the last entry
      {{key::kPgDn, key::kPgDn, key::kPgUp}, 5},
      {{key::kEnd}, 10},
      {{key::kEnd, key::kDown}, 10},
      {{key::kEnd, key::kHome}, 1},
      {{'c'}, 3},  // letter search finds "Charlie"
      {{'H'}, 8},
      {{'x'}, 1},             // no entry begins with x: the highlight stays
      {{'a'}, 1},             // the current entry begins with it: nothing moves
      {{key::kEnd, 'a'}, 1},  // wraps to the first from the top
      {{'7', key::kTab, key::kLeft}, 1},
      {{key::kDown, key::kEscape}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    script(c.input, key::kEnter);
    PickList list(2, 2, 12, 5, nato(10));
    EXPECT_EQ(list.run(1, 10, 1), c.result);
  }
}

TEST_F(PickListTest, AShortListLeavesBlankLines) {
  script({key::kPgDn});
  keys_->add({key::kEnter});
  PickList list(2, 2, 12, 18, nato(10));
  list.run(1, 10, 1);
  // The last screen state before Enter: entries 1-10, then blanks.
  EXPECT_EQ(line(0), "Alpha       ");
  EXPECT_EQ(line(9), "Juliet      ");
  EXPECT_EQ(line(10), std::string(12, ' '));
  EXPECT_EQ(line(17), std::string(12, ' '));
  EXPECT_EQ(highlightedLine(), 9);
  EXPECT_EQ(list.current(), 10);
}

TEST_F(PickListTest, ALongEntryIsCutAtTheFrame) {
  script({key::kDown, key::kEnter});
  PickList list(2, 2, 12, 18,
                std::make_unique<ListSource>(
                    std::vector<std::string>{"AVERYLONGAREANAME", "SECONDLONGAREANAME"}));
  list.run(1, 2, 1);
  for (int row = 3; row <= 4; ++row) {
    EXPECT_EQ(seenText(15, row, 1), "\xBA") << row;  // the frame's right side
    EXPECT_EQ(seenAttribute(16, row), 0x08) << row;  // the shadow
  }
  EXPECT_EQ(line(0), "AVERYLONGARE");
  EXPECT_EQ(line(1), "SECONDLONGAR");
}

TEST_F(PickListTest, StartingNearTheEndShowsTheLastPage) {
  // 40 entries in 18 rows from entry 30: pos = 18 - 10 - 1 = 7.
  PickList list(2, 2, 12, 18, numbered(40));
  script({});
  list.run(1, 40, 30);
  EXPECT_EQ(line(0), "Entry 23    ");
  EXPECT_EQ(line(7), "Entry 30    ");
  EXPECT_EQ(line(17), "Entry 40    ");
  EXPECT_EQ(highlightedLine(), 7);
}

TEST_F(PickListTest, ThePageScrollsByOneLineAtItsEdges) {
  PickList list(2, 2, 12, 5, nato(10));
  script({key::kDown});
  list.run(1, 10, 5);  // entries 1-5, the highlight on the bottom line
  EXPECT_EQ(line(0), "Bravo       ");
  EXPECT_EQ(line(4), "Foxtrot     ");
  EXPECT_EQ(highlightedLine(), 4);
  EXPECT_EQ(seenAttribute(3, 6), 0x4F);  // the line above is back to normal

  script({key::kUp, key::kUp, key::kUp, key::kUp, key::kUp});
  list.run(1, 10, 0);  // back up from Foxtrot (line 4 on Bravo's page): 6 -> 1
  EXPECT_EQ(line(0), "Alpha       ");
  EXPECT_EQ(highlightedLine(), 0);
}

TEST_F(PickListTest, LetterSearchWrapsToTheFirstMatch) {
  PickList list(2, 2, 12, 3,
                std::make_unique<ListSource>(
                    std::vector<std::string>{"golf", "Alpha", "Golf", "Hotel", "", "Zulu"}));
  const TestCase<std::pair<int, int>, int> cases[] = {
      // (start, key) -> entry
      {{2, 'g'}, 3}, {{3, 'g'}, 3}, {{4, 'G'}, 1},  // wraps past the end
      {{6, 'z'}, 6}, {{5, 'h'}, 4},                 // from the empty entry on, wrapping
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.input.first << " " << char(c.input.second));
    script({c.input.second}, key::kEnter);
    EXPECT_EQ(list.run(1, 6, c.input.first), c.result);
  }
  script({key::kDown, 'g'}, key::kEnter);  // on the last entry: to the first from the top
  EXPECT_EQ(list.run(1, 6, 5), 1);
}

TEST_F(PickListTest, LeavingRestoresTheScreenAndTheCurrentEntryStays) {
  fillPattern();
  screen_.setAttribute(0x1E);
  screen_.setCursor(40, 20);
  screen_.setCursorShape(cursor::kBlock);
  std::vector<std::uint8_t> before(4000), after(4000);
  screen_.readCells(0, 0, 79, 24, before.data());

  PickList list(2, 2, 12, 18, nato(15));
  for (int key : {key::kEscape, key::kEnter}) {
    script({key::kDown, key::kDown, key});
    list.run(1, 15, 0);
    screen_.readCells(0, 0, 79, 24, after.data());
    EXPECT_EQ(before, after);
    EXPECT_EQ(screen_.attribute(), 0x1E);
    EXPECT_EQ(screen_.cursorColumn(), 40);
    EXPECT_EQ(screen_.cursorRow(), 20);
    EXPECT_EQ(screen_.cursorShape(), cursor::kBlock);
  }
  EXPECT_EQ(list.current(), 5);  // two runs of two steps each
}

TEST_F(PickListTest, AnEmptyListIsAnImmediateEscape) {
  PickList list(2, 2, 12, 18, nato(0));
  script({key::kEnter});
  EXPECT_EQ(list.run(1, 0, 0), 0);
  EXPECT_EQ(keys_->keysRead(), 0);
  EXPECT_EQ(screen_.row(2), std::string(80, ' '));
}

TEST_F(PickListTest, ACurrentEntryOutsideTheRangeIsAProgrammingError) {
  PickList list(2, 2, 12, 18, nato(10));
  try {
    list.run(1, 10, 11);
    FAIL() << "no assertion";
  } catch (const AssertionFailure& failure) {
    EXPECT_EQ(
        std::string(failure.what())
            .rfind("Assertion failed: entry_num >= min && entry_num <= max, file picklist.cpp, "
                   "line ",
                   0),
        0u)
        << failure.what();
  }
}

TEST_F(PickListTest, RecordFieldSourceShowsOneFieldPerRecord) {
  TempDir dir;
  writeTable(dir.path("ANAMES.DBF"), {{"FILEAREA", 'C', 12}, {"OTHER", 'C', 4}},
             {{"  MAIN", "x"}, {"UPLOADS", "y"}, {"GAMES  ", "z"}});
  EngineContext engine;
  Database table(dir.path("ANAMES.DBF"), engine);
  table.open();
  auto source = std::make_unique<RecordFieldSource>(table, "FILEAREA");
  RecordFieldSource& fields = *source;
  EXPECT_EQ(fields.count(), 3);
  EXPECT_EQ(fields.entryText(2), "UPLOADS");
  EXPECT_EQ(table.recordNumber(), 2);  // reading moved the table
  table.field("OTHER");                // other fields may be bound meanwhile
  PickList list(2, 2, 12, 18, std::move(source));
  script({'g'}, key::kEnter);
  EXPECT_EQ(list.run(1, table.recordCount(), 1), 3);
  EXPECT_EQ(line(0), "MAIN        ");
  EXPECT_EQ(line(2), "GAMES       ");
  table.close();
}

}  // namespace
