// Entry fields: the editing keys, insert and overwrite, type-over, the last
// cell, End, and what reaches the bound variable; key prompts.
#include "kstio/entry_field.h"
#include "kstio/decimal_field.h"

#include "kstio/key_prompt.h"
#include "tests/kstio/widget_fixture.h"

namespace {

constexpr int kColumn = 10, kRow = 5;
const int L = key::kLeft, R = key::kRight, HOME = key::kHome, END = key::kEnd, BS = key::kBackspace,
          DEL = key::kDel, INS = key::kIns, CY = key::kCtrlY, ESC = key::kEscape,
          ENTER = key::kEnter;

class EntryFieldTest : public WidgetTest {
 protected:
  // Runs `field` at (kColumn, kRow) with `keys`, then Enter.
  int run(EntryField& field, std::vector<int> keys, bool insertMode = false) {
    script(std::move(keys), ENTER);
    keys_->setInsertMode(insertMode);
    screen_.clearRegion(0, 0, 79, 24);
    screen_.setCursor(kColumn, kRow);
    return field.run(*keys_);
  }
  std::string shown(int length) { return text(kColumn, kRow, length); }
};

TEST_F(EntryFieldTest, TextFieldEditing) {
  struct Row {
    std::string initial;
    int maximum;
    bool insert;
    std::vector<int> keys;
    std::string value;
    int position;  // cursor position after the run
  };
  const Row rows[] = {
      // initial      max  ins    keys                              value        pos
      {"C:\\HOST", 45, false, keysOf("D:\\X"), "D:\\X", 4},  // typing first replaces
      {"C:\\HOST", 45, false, join({R, R}, keysOf("X")), "C:XHOST", 3},
      {"C:\\HOST", 45, true, join({R, R}, keysOf("X")), "C:X\\HOST", 3},
      {"", 3, false, keysOf("abcde"), "abe", 2},               // the last cell is overwritten
      {"abcde", 5, true, join({R}, keysOf("X")), "aXbcd", 2},  // a full field drops its last
      {"abc", 10, false, {END, BS}, "ab", 2},
      {"abc", 10, false, {HOME, DEL}, "bc", 0},
      {"abc", 10, false, {R, R, R, DEL, L, L, DEL}, "ac", 1},
      {"abc", 10, false, join({CY}, keysOf("z")), "z", 1},
      {"ab  cd", 10, false, {END}, "ab  cd", 2},       // to the blank after the word
      {"ab  cd", 10, false, {END, END}, "ab  cd", 6},  // over the blanks, to the end
      {"ab  cd", 10, false, join({END}, keysOf("X")), "abX cd", 3},
      {"abcdefgh", 5, false, {END}, "abcde", 4},  // limited to the last cell
      {"ab", 10, false, join({R, R, R, R}, keysOf("X")), "abX", 3},
      {"ab", 10, false, join({L, BS, END}, keysOf("  ")), "ab", 4},  // trailing blanks go
      {"abc", 10, false, {INS, R, 'X', INS, 'Y'}, "aXYc", 3},        // Ins toggles the mode
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.initial << " " << testing::PrintToString(row.keys));
    std::string value = row.initial;
    TextField field(value, row.maximum);
    EXPECT_EQ(run(field, row.keys, row.insert), ENTER);
    EXPECT_EQ(value, row.value);
    EXPECT_EQ(field.cursorPosition(), row.position);
    std::string expected = row.value;
    expected.resize(static_cast<std::size_t>(row.maximum), ' ');
    EXPECT_EQ(shown(row.maximum), expected);
    EXPECT_EQ(screen_.cursorShape(), cursor::kHidden);
  }
}

TEST_F(EntryFieldTest, TextFieldKeepsTheTextOnEveryExitKey) {
  std::string value = "abc";
  TextField field(value, 10);
  EXPECT_EQ(run(field, {R, 'X', ESC}), ESC);
  EXPECT_EQ(value, "aXc");
  script({key::kDown});
  keys_->addExitKey(key::kDown);
  screen_.setCursor(kColumn, kRow);
  EXPECT_EQ(field.run(*keys_), key::kDown);
}

TEST_F(EntryFieldTest, CursorFollowsTheEditAndShowsTheMode) {
  std::string value = "hello";
  TextField field(value, 20);
  run(field, {R, R});
  EXPECT_EQ(seenState().cursorColumn, kColumn + 2);
  EXPECT_EQ(seenState().cursorRow, kRow);
  EXPECT_EQ(seenState().cursorShape, cursor::kNormal);
  run(field, {INS});  // the position persists between runs
  EXPECT_EQ(seenState().cursorColumn, kColumn + 2);
  EXPECT_EQ(seenState().cursorShape, cursor::kBlock);
  EXPECT_TRUE(keys_->insertMode());
}

TEST_F(EntryFieldTest, ValueColumnsKeepTheirAttribute) {
  screen_.setAttribute(0x47);
  std::string value = "abc";
  TextField field(value, 6);
  run(field, {'x', 'y'});
  EXPECT_EQ(attributeAt(kColumn, kRow), 0x47);
  EXPECT_EQ(attributeAt(kColumn + 2, kRow), 0x47);
}

TEST_F(EntryFieldTest, IntegerFieldTakesDigitsAndALeadingMinus) {
  const TestCase<std::pair<std::int32_t, std::vector<int>>, std::int32_t> cases[] = {
      {{42, keysOf("-17")}, -17},
      {{42, keysOf("x7")}, 72},              // a letter is ignored; it does not trigger type-over
      {{42, join({END}, keysOf("-"))}, 42},  // "-" only at the start
      {{42, join({END}, keysOf("5"))}, 425},
      {{42, {CY}}, 0},
      {{-5, {DEL}}, 5},
      {{0, keysOf("99999999999")}, 2147483647},
      {{0, keysOf("-99999999999")}, -2147483647 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input.second));
    std::int32_t value = c.input.first;
    IntegerField field(value, 12);
    run(field, c.input.second);
    EXPECT_EQ(value, c.result);
  }
}

TEST(ParseIntegerTest, ReadsLikeTheTableLayer) {
  const TestCase<std::string, std::int32_t> cases[] = {{"  12ab", 12}, {"-3", -3}, {"+4", 4},
                                                       {"", 0},        {"x1", 0},  {" - 5", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(parseInteger(c.input), c.result) << c.input;
}

TEST_F(EntryFieldTest, LogicalFieldTakesYesOrNo) {
  const TestCase<std::pair<bool, std::vector<int>>, bool> cases[] = {
      {{true, keysOf("n")}, false}, {{false, keysOf("y")}, true}, {{false, keysOf("Yx1")}, true},
      {{true, keysOf("x ")}, true}, {{true, keysOf("nY")}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input.second));
    bool value = c.input.first;
    LogicalField field(value);
    run(field, c.input.second);
    EXPECT_EQ(value, c.result);
    EXPECT_EQ(shown(2), c.result ? "Y " : "N ");
    EXPECT_EQ(field.cursorPosition(), 0);
  }
}

TEST_F(EntryFieldTest, DecimalFieldKeepsItsPoint) {
  struct Row {
    double initial;
    int width, decimals;
    bool insert;
    std::vector<int> keys;
    double value;
    std::string shown;
  };
  const Row rows[] = {
      // initial width dec ins  keys                          value    shown
      {3.5, 8, 2, false, keysOf("12"), 12, "12.00   "},  // type-over, digits go before the point
      {3.5, 8, 2, false, keysOf(".7"), 3.7, "3.70    "},
      {12.5, 8, 2, false, keysOf("-3"), -3, "-3.00   "},
      {1.25, 8, 2, false, keysOf(".999"), 1.99, "1.99    "},  // refused past the last place
      {123.45, 6, 2, true, join({HOME}, keysOf("9")), 123.45, "123.45"},  // integer part full
      {123.45, 6, 2, false, join({HOME}, keysOf("9")), 923.45, "923.45"},
      {1.25, 8, 2, false, {END, BS}, 1.2, "1.20    "},            // decimals shift, a zero comes in
      {1.25, 8, 2, false, {END, BS, BS, BS, BS}, 0, "0.00    "},  // over the point it only moves
      {1.25, 8, 2, false, {R, DEL, CY}, 1.25, "1.25    "},  // Del on the point, Ctrl-Y: nothing
      {1.25, 8, 2, false, {R, R, DEL}, 1.5, "1.50    "},
      {7, 8, 3, false, join({R}, keysOf("5")), 75, "75.000  "},  // at the point: inserted before it
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.initial << " " << testing::PrintToString(row.keys));
    double value = row.initial;
    DecimalField field(value, row.width, row.decimals);
    run(field, row.keys, row.insert);
    EXPECT_DOUBLE_EQ(value, row.value);
    EXPECT_EQ(shown(row.width), row.shown);
  }
}

TEST_F(EntryFieldTest, ValidationHooksSeeTheBoundValue) {
  std::string path = "C:\\HOST";
  TextField field(path, 45);
  EXPECT_FALSE(field.validate());  // no hook
  field.setHook([](std::string& text, EntryField&) {
    text += "\\";
    return false;
  });
  EXPECT_FALSE(field.validate());
  EXPECT_EQ(path, "C:\\HOST\\");
  std::int32_t number = 0;
  IntegerField counter(number, 4);
  counter.setHook([](std::int32_t& value, EntryField&) { return ++value < 2; });
  EXPECT_TRUE(counter.validate());
  EXPECT_FALSE(counter.validate());
}

TEST_F(EntryFieldTest, KeyPromptWaitsForAnAllowedKey) {
  const TestCase<std::pair<std::string, std::vector<int>>, int> cases[] = {
      {{"YNyn", {ESC, 'x', ENTER, 'y'}}, 'y'},  // returned as typed; Escape is ignored
      {{"YNyn", {'N'}}, 'N'},
      {{"", {'q'}}, 'q'},  // an empty set allows nothing...
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.first);
    script(c.input.second);
    if (c.input.first.empty()) {
      KeyPrompt any;  // ...but no set allows any key
      EXPECT_EQ(any.run(*keys_), c.result);
    } else {
      KeyPrompt prompt(c.input.first);
      EXPECT_EQ(prompt.run(*keys_), c.result);
      EXPECT_EQ(prompt.lastKey(), c.result);
    }
  }
}

TEST_F(EntryFieldTest, KeyPromptGivesUpWhenTheInputEnds) {
  script({'x', 'z'}, ENTER);  // then Enter for ever, and the input has ended
  KeyPrompt prompt("YNyn");
  EXPECT_EQ(prompt.run(*keys_), ESC);
}

}  // namespace
